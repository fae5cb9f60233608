// Behaviour kept as designed although it looks wrong; the system's own
// callers never reach it (one measurement, repeat count 1, auto zero once per
// measurement or offset compensation). Each test pins it so that a change is
// a decision, not an accident.
#include <gtest/gtest.h>

#include <vector>

#include "slgenTest.h"

namespace {

using namespace slgenTest;

TEST(SuspectedFaults, ASecondWriteAddsTheDelayToTheSettlingTimeAgain) {
  tGenerator g(kPXIV31A);
  g.add(tMeasurementSpec{});
  tAcquisitionSpec a;
  a.firstSampleDelay = 0.001;
  g.generate(a);
  // Automatic settling 0.001 s plus the delay: 0.002 s = 57600 ticks.
  std::vector<uint16_t> words = g.write();
  ASSERT_EQ(g.status.code, 0);
  EXPECT_EQ(words[5], 0xE100);
  EXPECT_EQ(words[6], 0x0000);
  // The settling time written last is the requested time of the next write.
  words = g.write();
  ASSERT_EQ(g.status.code, 0);
  EXPECT_EQ(words[5], 0x5180);  // 0.003 s = 86400 ticks
  EXPECT_EQ(words[6], 0x0001);
}

TEST(SuspectedFaults, OncePerScanAndOncePerAcquisitionOnOneCombinationShareASlot) {
  // Entry codes 2 and 1 both land in slot c + 2n.
  tGenerator g(kPXIV31A);
  tMeasurementSpec first;
  first.autoZero = kAZOOTypeOncePerAcq;  // entry code 2: acquisition list, slot o = c + 2n
  tMeasurementSpec second;
  second.autoZero = kAZOOTypeOncePerScan;  // entry code 1: record list, slot o + m = c + n + n
  g.add(first);
  g.add(second);
  g.generate(tAcquisitionSpec{});
  ASSERT_EQ(g.status.code, 0);
  EXPECT_EQ(typesOf(g.entries(kAcq)), (std::vector<int32_t>{AZ}));
  EXPECT_EQ(typesOf(g.entries(kRecord)), (std::vector<int32_t>{M}));
  EXPECT_EQ(typesOf(g.entries(kMeasure)), (std::vector<int32_t>{M}));  // no auto zero of its own
}

TEST(SuspectedFaults, TheFirstSampleJumpLandsEarlyWhenALaterAutoZeroFollowsTheCopies) {
  tGenerator g(kPXIV31A);
  tMeasurementSpec first;
  first.autoZero = kAZOOTypeOncePerAcq;
  tMeasurementSpec second = first;
  second.range = 3;  // another combination: its own shared entry
  g.add(first);
  g.add(second);
  tAcquisitionSpec a;
  a.firstSampleSA = 1;
  g.generate(a);
  ASSERT_EQ(g.status.code, 0);
  EXPECT_EQ(typesOf(g.entries(kAcq)), (std::vector<int32_t>{WFT, AZ, M, AZ}));
  iScanListEntry* copy = g.entries(kAcq)[2];
  ASSERT_EQ(i32(copy, kSLEJump), 1);
  const int32_t target = 2 + 1 + i32(copy, kSLEJumpPtr);
  const int32_t firstPerSample = static_cast<int32_t>(g.entries(kAcq).size() + g.entries(kRecord).size());
  EXPECT_EQ(target, firstPerSample - 1);  // the per-record measurement, not the per-sample list
}

TEST(SuspectedFaults, TheInterleaveLoopWithThreeADCEntriesReturnsToADCMeasure) {
  tGenerator g(kPXIV31A);
  tMeasurementSpec s;
  s.range = 5;  // DC volts 100 V: ADC calibration adds the wait entry
  s.adcCal = 1;
  s.autoZero = kAZOOTypeOncePerMeasurement;
  s.interleaveCount = 4;
  g.add(s);
  g.generate(tAcquisitionSpec{});
  ASSERT_EQ(g.status.code, 0);
  const std::vector<int32_t> types = typesOf(g.entries(kRecord));
  EXPECT_EQ(types,
            (std::vector<int32_t>{CA, ADCAZ, ADCM, ADCW, AZ, M, ADCAZ, ADCM, ADCW, AZ, M, ADCAZ, ADCM, ADCW, AZ, M}));
  const size_t loop = 10;
  ASSERT_EQ(i32(g.entries(kRecord)[loop], kSLEJump), 1);
  EXPECT_EQ(i32(g.entries(kRecord)[loop], kSLEJumpPtr), -4);
  EXPECT_EQ(types[loop + 1 - 4], ADCM);
}

TEST(SuspectedFaults, TheSampleLoopOverwritesTheRepeatOfARepeatingMeasurement) {
  tGenerator g(kPXIV31A);
  tMeasurementSpec s;
  s.repeat = 3;
  g.add(s);
  g.generate(tAcquisitionSpec{1, 5});
  ASSERT_EQ(g.status.code, 0);
  iScanListEntry* first = g.entries(kRecord)[0];
  EXPECT_EQ(i32(first, kSLERepeat), 2);
  EXPECT_EQ(i32(first, kSLEJumpPtr), -1);
  iScanListEntry* later = g.entries(kMeasure)[0];
  EXPECT_EQ(i32(later, kSLERepeat), 3);  // samples - 2, the measurement's own 2 is gone
  EXPECT_EQ(i32(later, kSLEJumpPtr), -1);
}

TEST(SuspectedFaults, ATripleWithoutARowIsWrittenWithAllOnesAddresses) {
  tGenerator g(kPXIV31A);
  tMeasurementSpec s;
  s.range = 1;  // DC volts has no range 1
  g.add(s);
  g.generate(tAcquisitionSpec{});
  const std::vector<uint16_t> words = g.write();
  ASSERT_EQ(g.status.code, 0);
  EXPECT_EQ(i32(g.entries(kRecord)[0], kSLECoeffOffset), -1);
  EXPECT_EQ(words[9], 0xFFFF);
  EXPECT_EQ(words[10], 0xFFFF);
}

}  // namespace
