// The two traces of the ticks version of the settling decision.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "models.h"
#include "qxmdbg/testing.h"

namespace {

using namespace dmmcapsTest;

// EXPECT_EQ compares these two texts with the whole captured text, so each must match the traced
// message character for character.
constexpr char kNewMissing[] = "Error: new MRZ combination does not map to a front end configuration!";
constexpr char kPreviousMissing[] = "Error: previous MRZ combination does not map to a front end configuration!";

// In getTimingInfo the first mode, range and third triple is the new setting and the second the
// previous one. Each case makes exactly one of them a missing row, so the text and the line, such
// as 1254 against 1263, show which lookup failed.
TEST(TimingTraces, AMissingRowIsTracedWithTheSetsSourceAndLineAndAnswersZero) {
  const struct {
    const char* model;
    bool newMissing;
    const char* source;
    uint32_t line;
    const char* text;
  } cases[] = {
      {"PXI-V31A", true, "PXIV31ATimingInfoInit", 1254, kNewMissing},
      {"PXI-V31A", false, "PXIV31ATimingInfoInit", 1263, kPreviousMissing},
      {"PCI-V31A", true, "PCIV31ATimingInfoInit", 1254, kNewMissing},
      {"PCI-V31A", false, "PCIV31ATimingInfoInit", 1263, kPreviousMissing},
      {"PXI-V31C", true, "PXIV31CTimingInfoInit", 1400, kNewMissing},
      {"PXI-V31C", false, "PXIV31CTimingInfoInit", 1409, kPreviousMissing},
  };
  for (const auto& c : cases) {
    // Declared inside the loop, so the count of one line below belongs to this case's call alone.
    nQXMDBG100::testing::tTraceCapture capture;
    // (0, 1, 2) is no row on any V31x model; (0, 4, 2) is DC voltage 10 V, 10 M.
    const uint32_t ticks = c.newMissing ? capsOf(c.model).getTimingInfo(0, 1, 2, 0, 4, 2, 0, 0, 0, 0)
                                        : capsOf(c.model).getTimingInfo(0, 4, 2, 0, 1, 2, 0, 0, 0, 0);
    EXPECT_EQ(ticks, 0u) << c.model;
    const std::vector<nQXMDBG100::testing::tCapturedLine> lines = capture.lines();
    // Fatal on purpose, because lines[0] is read next and an empty vector has no such element.
    ASSERT_EQ(lines.size(), 1u) << c.model;
    EXPECT_EQ(lines[0].component, "DMMCaps20u");
    EXPECT_EQ(lines[0].file, c.source);
    EXPECT_EQ(lines[0].line, c.line);
    EXPECT_EQ(lines[0].text, c.text);
  }
}

// One capture spans all four calls, so the last check covers them together. A missing row answers
// 0 ticks on the V31B, 0.004 from getSettleTime and 144000 ticks on the V22A.
TEST(TimingTraces, V31BAndTheSecondsVersionsReportAMissingRowWithoutATrace) {
  nQXMDBG100::testing::tTraceCapture capture;
  EXPECT_EQ(capsOf("PXI-V31B").getTimingInfo(0, 1, 2, 0, 8, 2, 0, 0, 0, 0), 0u);
  EXPECT_EQ(capsOf("PXI-V31A").getSettleTime(0, 1, 2, 0, 4, 2, 0, 5.5, 0, 0, 0), 0.004);
  EXPECT_EQ(capsOf("PXI-V31C").getSettleTime(0, 4, 2, 0, 1, 2, 0, 5.5, 0, 0, 0), 0.004);
  EXPECT_EQ(capsOf("PCI-V22A").getTimingInfo(0, 1, 2, 0, 4, 2, 0, 0, 0, 0), 144000u);
  EXPECT_TRUE(capture.lines().empty());
}

}  // namespace
