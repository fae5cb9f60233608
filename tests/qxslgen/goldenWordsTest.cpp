// Whole scan lists against words worked out by hand from the word layouts and
// the records' values.
#include <gtest/gtest.h>

#include <vector>

#include "slgenTest.h"

namespace {

using namespace slgenTest;

constexpr double kClock = 2.88e7;

TEST(GoldenWords, PXIV31ADCVoltsAutoZeroPerMeasurementThreeTriggersFiveSamples) {
  tGenerator g(kPXIV31A);
  ASSERT_TRUE(g.ready());
  tMeasurementSpec dcv;  // DC volts 10 V (0, 4, 2), automatic times, full decimation
  dcv.autoZero = kAZOOTypeOncePerMeasurement;
  dcv.interleaveCount = 1;
  dcv.hostAverages = 1;
  g.add(dcv);
  tAcquisitionSpec acq;
  acq.triggers = 3;
  acq.samples = 5;
  acq.delay = -1;  // no sample timing: no delay
  g.generate(acq);
  ASSERT_EQ(g.status.code, 0);
  ASSERT_EQ(g.list->getI32(kSLNumScanListElements, g.status), 96);
  const std::vector<uint16_t> words = g.write();
  ASSERT_EQ(g.status.code, 0);

  // Row of (0, 4, 2) is 5: coefficient offset 5, gain address 5; auto zero
  // once per measurement puts the offset at scanMemoryOffsets[1] = 510 (0x1FE).
  // Switching: 0.004 s (115200 = 0x1C200) from nothing, 0.000133333 s (3840 =
  // 0xF00) between equal front ends. Automatic 10 V times at 5.5 digits:
  // settle 0.001 s (28800 = 0x7080), measure 0.0005 s (14400 = 0x3840), AZ
  // the same; the later measurement settles half (0.0005 s). Full decimation:
  // rate = measure ticks / 16 = 900 (0x384). Minimum times: 32 and 256 ticks.
  const std::vector<uint16_t> expected = {
      // per record, AZ: mode 0 | range 4, Z 2 | ghost, setOffset, window 1 | sw 0x1C200 | st 0x7080 | mt 0x3840
      //   | offset 510 | gain 5 | repeat 0 | jump 0 | rate 900
      0x0000, 0x0044, 0x0888, 0xC200, 0x0001, 0x7080, 0x0000, 0x3840, 0x0000, 0x01FE, 0x0005, 0x0000, 0x0000,
      0x0000, 0x0384, 0x0000,
      // per record, Measure: vmc, getOffset, getGain | sw 0xF00 | st 0x7080 | mt 0x3840 | offset 510 | gain 5
      //   | rate 900
      0x0000, 0x0044, 0x4044, 0x0F00, 0x0000, 0x7080, 0x0000, 0x3840, 0x0000, 0x01FE, 0x0005, 0x0000, 0x0000,
      0x0000, 0x0384, 0x0000,
      // per sample, AZ: as the first AZ with sw 0xF00
      0x0000, 0x0044, 0x0888, 0x0F00, 0x0000, 0x7080, 0x0000, 0x3840, 0x0000, 0x01FE, 0x0005, 0x0000, 0x0000,
      0x0000, 0x0384, 0x0000,
      // per sample, Measure: vmc, jump, getOffset, getGain | sw 0xF00 | st 0x3840 (half) | mt 0x3840
      //   | repeat 3 | jump pointer -2 | rate 900
      0x0000, 0x0044, 0x4054, 0x0F00, 0x0000, 0x3840, 0x0000, 0x3840, 0x0000, 0x01FE, 0x0005, 0x0003, 0x0000,
      0xFFFE, 0x0384, 0x0000,
      // per sample, RecordLoop: ghost, jump | sw 0xF00 | st 32 | mt 256 | repeat 2 | jump pointer -5 | rate 16
      0x0000, 0x0044, 0x0018, 0x0F00, 0x0000, 0x0020, 0x0000, 0x0100, 0x0000, 0x01FE, 0x0005, 0x0002, 0x0000,
      0xFFFB, 0x0010, 0x0000,
      // end, Quit: ghost, quit | sw 0xF00 | st 32 | mt 256 | rate 16
      0x0000, 0x0044, 0x0208, 0x0F00, 0x0000, 0x0020, 0x0000, 0x0100, 0x0000, 0x01FE, 0x0005, 0x0000, 0x0000,
      0x0000, 0x0010, 0x0000,
  };
  EXPECT_EQ(words, expected);
  // One reading per non-ghost entry: 900 / 900 each.
  EXPECT_EQ(g.list->getI32(kSLNumPointsPerScan, g.status), 2);
  // First reading: AZ (0.004 + 0.001 + 0.0005) then Measure (0.000133333 +
  // 0.001 + 0.0005); later readings: AZ (0.000133333 + 0.001 + 0.0005) then
  // Measure (0.000133333 + 0.0005 + 0.0005).
  EXPECT_NEAR(g.list->getF64(kSLFirstMeasurementPeriod, g.status), 0.004 + 0.0015 + 0.000133333 + 0.0015, 1e-12);
  EXPECT_NEAR(g.list->getF64(kSLNthMeasurementPeriod, g.status), 0.000133333 + 0.0015 + 0.000133333 + 0.001, 1e-12);
  EXPECT_EQ(g.scanList().generationState(), 3);
}

TEST(GoldenWords, PXIV22ADCVoltsWithoutAutoZeroOneTriggerOneSample) {
  tGenerator g(kPXIV22A);
  ASSERT_TRUE(g.ready());
  tMeasurementSpec dcv;  // DC volts 10 V on V22A: (0, 3, 3), row 30
  dcv.range = 3;
  dcv.inputZ = 3;
  dcv.ltcRatio = 5;
  dcv.adcSamples = 1;
  g.add(dcv);
  g.generate(tAcquisitionSpec{});
  ASSERT_EQ(g.status.code, 0);
  ASSERT_EQ(g.list->getI32(kSLNumScanListElements, g.status), 39);
  const std::vector<uint16_t> words = g.write();
  ASSERT_EQ(g.status.code, 0);

  // Row 30: front-end bytes 60, 56, 21 (0x3C, 0x38, 0x15). The first entry has
  // no predecessor: relay change, settle 0.005 s (144000 = 0x23280), update;
  // the others keep the front end: 10 ticks (16 after rounding), low nibble
  // of the first byte cleared (0x30). Counts are written high half first.
  const std::vector<uint16_t> expected = {
      // Wait for Start @0: waitForStart, ghost, updateFrontEnd | sw 0x0002:0x3280 | st 16 (minimum, 10 ticks)
      //   | ltc 5 | minor 0x15 | modeGain 0x38 | frontEnd 0x3C | samples 1 | counter 0 | jump 0
      0x0046, 0x0002, 0x3280, 0x0000, 0x0010, 0x0005, 0x0015, 0x0038, 0x003C, 0x0001, 0x0000, 0x0000, 0x0000,
      // Measure @13: vmc | sw 16 | st 0.01 s = 288000 = 0x0004:0x6500 | ltc 5 | 0x15 | 0x38 | 0x30 | 1 | 0 | 0
      0x0010, 0x0000, 0x0010, 0x0004, 0x6500, 0x0005, 0x0015, 0x0038, 0x0030, 0x0001, 0x0000, 0x0000, 0x0000,
      // Quit @26: ghost, terminate | sw 16 | st 16 | ltc 5 | 0x15 | 0x38 | 0x30 | 1 | 0 | 0
      0x0024, 0x0000, 0x0010, 0x0000, 0x0010, 0x0005, 0x0015, 0x0038, 0x0030, 0x0001, 0x0000, 0x0000, 0x0000,
  };
  EXPECT_EQ(words, expected);
  const int32_t addresses[] = {0, 13, 26};
  size_t k = 0;
  for (int32_t l : {kAcq, kRecord, kEnd})
    EXPECT_EQ(i32(g.entries(l)[0], kSLEhwsleAbsStartAddress), addresses[k++]);
  // The measurement: 1/300 s at 5.5 digits, 96000 ticks, rate 6000, one point.
  EXPECT_EQ(g.list->getI32(kSLNumPointsPerScan, g.status), 1);
  const double overhead = 1.6731e-6;
  const double first = (0.005 + 10 / kClock + 2840 / kClock + overhead) + (10 / kClock + 0.01 + 1.0 / 300 + overhead);
  EXPECT_NEAR(g.list->getF64(kSLFirstMeasurementPeriod, g.status), first, 1e-12);
  EXPECT_NEAR(g.list->getF64(kSLNthMeasurementPeriod, g.status), first, 1e-12);
}

}  // namespace
