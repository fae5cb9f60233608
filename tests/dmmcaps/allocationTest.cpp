// Names under refused allocations: a string whose growth is refused keeps its
// previous text and reports the refusal through its failure flag.
#include <gtest/gtest.h>

#include "allocationSweep.h"
#include "models.h"
#include "qxstd/String.h"

namespace {

using namespace dmmcapsTest;

struct tNames {
  qxstd::string mode, range, third;
  tNames() {
    mode.assign("m");
    range.assign("r");
    third.assign("t");
  }
};

// Each output holds either its new name or, flagged as failed, its old text.
void expectNewOrKept(const qxstd::string& s, const char* name, const char* old, uint64_t& failures) {
  if (s.failed()) {
    ++failures;
    EXPECT_STREQ(s.c_str(), old);
  } else {
    EXPECT_STREQ(s.c_str(), name);
  }
}

TEST(NamesUnderRefusedAllocation, RowNamesKeepTheOldTextAndSetTheFailureFlag) {
  uint64_t failures = 0;
  qxtest::sweepAllocationFailures(
      [&](qxtest::tFailPoint& fail) {
        tNames n;
        fail.arm();
        const int32_t result = capsOf("PXI-V31A").getRowNames(0, n.mode, n.range, n.third);
        fail.disarm();
        EXPECT_EQ(result, 0);
        expectNewOrKept(n.mode, "kModeDCVoltage", "m", failures);
        expectNewOrKept(n.range, "kRange300", "r", failures);
        expectNewOrKept(n.third, "kImpedance10M", "t", failures);
        return 0;
      },
      {});
  EXPECT_EQ(failures, 3u);
}

TEST(NamesUnderRefusedAllocation, MRZNamesKeepTheOldTextAndSetTheFailureFlag) {
  uint64_t failures = 0;
  for (bool everyLater : {false, true}) {
    qxtest::sweepAllocationFailures(
        [&](qxtest::tFailPoint& fail) {
          tNames n;
          fail.arm();
          const int32_t result = capsOf("PXI-V31C").getMRZNames(0, 16, 2, n.mode, n.range, n.third);
          fail.disarm();
          EXPECT_EQ(result, 0);
          expectNewOrKept(n.mode, "kModeDCVoltage", "m", failures);
          expectNewOrKept(n.range, "kRangeAutoRange", "r", failures);
          expectNewOrKept(n.third, "kImpedance10M", "t", failures);
          return 0;
        },
        {}, everyLater);
  }
  // Three single refusals, then every output refused from each point on: 3 + 3 + 2 + 1.
  EXPECT_EQ(failures, 9u);
}

}  // namespace
