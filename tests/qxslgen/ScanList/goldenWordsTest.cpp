// Whole scan lists against words worked out by hand from the word layouts and
// the records' values.
#include <gtest/gtest.h>

#include <vector>

#include "goldenCases.h"

namespace {

using namespace slgenTest;

TEST(GoldenWords, PXIV31ADCVoltsAutoZeroPerMeasurementThreeTriggersFiveSamples) {
  tGenerator g(kPXIV31A);
  ASSERT_TRUE(g.ready());
  g.add(goldenV31AMeasurement());
  g.generate(goldenV31AAcquisition());
  ASSERT_EQ(g.status.code, 0);
  ASSERT_EQ(g.list->getI32(kSLNumScanListElements, g.status), 96);
  const std::vector<uint16_t> words = g.write();
  ASSERT_EQ(g.status.code, 0);

  const std::vector<uint16_t>& expected = goldenV31AWords();
  EXPECT_EQ(words, expected);
  // One reading per non-ghost entry: 900 / 900 each.
  EXPECT_EQ(g.list->getI32(kSLNumPointsPerScan, g.status), 2);
  // First reading: AZ (0.004 + 0.001 + 0.0005) then Measure (0.000133333 +
  // 0.001 + 0.0005); later readings: AZ (0.000133333 + 0.001 + 0.0005) then
  // Measure (0.000133333 + 0.0005 + 0.0005).
  EXPECT_NEAR(g.list->getF64(kSLFirstMeasurementPeriod, g.status), 0.004 + 0.0015 + 0.000133333 + 0.0015, 1e-12);
  EXPECT_NEAR(g.list->getF64(kSLNthMeasurementPeriod, g.status), 0.000133333 + 0.0015 + 0.000133333 + 0.001, 1e-12);
  EXPECT_EQ(g.scanList().generationState(), tGenerationState::kWritten);
}

TEST(GoldenWords, PXIV22ADCVoltsWithoutAutoZeroOneTriggerOneSample) {
  tGenerator g(kPXIV22A);
  ASSERT_TRUE(g.ready());
  g.add(goldenV22AMeasurement());
  g.generate(tAcquisitionSpec{});
  ASSERT_EQ(g.status.code, 0);
  ASSERT_EQ(g.list->getI32(kSLNumScanListElements, g.status), 39);
  const std::vector<uint16_t> words = g.write();
  ASSERT_EQ(g.status.code, 0);

  const std::vector<uint16_t>& expected = goldenV22AWords();
  EXPECT_EQ(words, expected);
  const int32_t addresses[] = {0, 13, 26};
  size_t k = 0;
  for (int32_t l : {kAcq, kRecord, kEnd}) EXPECT_EQ(i32(g.entries(l)[0], kSLEhwsleAbsStartAddress), addresses[k++]);
  // The measurement: 1/300 s at 5.5 digits, 96000 ticks, rate 6000, one point.
  EXPECT_EQ(g.list->getI32(kSLNumPointsPerScan, g.status), 1);
  const double overhead = 1.6731e-6;
  const double first = (0.005 + 10 / kClock + 2840 / kClock + overhead) + (10 / kClock + 0.01 + 1.0 / 300 + overhead);
  EXPECT_NEAR(g.list->getF64(kSLFirstMeasurementPeriod, g.status), first, 1e-12);
  EXPECT_NEAR(g.list->getF64(kSLNthMeasurementPeriod, g.status), first, 1e-12);
}

}  // namespace
