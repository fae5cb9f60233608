// Writing the generated lists as words: buffer checks, decimation, points and
// measurement periods.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "slgenTest.h"

namespace {

using namespace slgenTest;

constexpr int32_t kBufferTooShort = static_cast<int32_t>(0xFFFC9513);
constexpr int32_t kDecimationMismatch = static_cast<int32_t>(0xFFFC9512);
constexpr uint16_t kSentinel = 0xA5A5;

TEST(WriteHWScanList, ABufferOneEntryShortWritesTheEntriesBeforeAndReportsTheList) {
  const struct {
    int32_t deviceId;
    tMeasurementSpec measurement;
    int32_t entrySize;
    const char* file;
    int32_t line;
  } cases[] = {
      {kPXIV31A, tMeasurementSpec{}, 16, "qxslgen/source/ScanList/tScanListV31A", 147},
      {kPXIV22A,
       [] {
         tMeasurementSpec s;
         s.range = 3, s.inputZ = 3;
         return s;
       }(),
       13, "qxslgen/source/ScanList/tScanListV22A", 159},
  };
  for (const auto& c : cases) {
    tGenerator g(c.deviceId);
    g.add(c.measurement);
    g.generate(tAcquisitionSpec{});
    const int32_t n = g.list->getI32(kSLNumScanListElements, g.status);
    ASSERT_EQ(g.status.code, 0);
    std::vector<uint16_t> words(static_cast<size_t>(n), kSentinel);
    g.list->writeHWScanList(words.data(), n - 1, g.status);
    EXPECT_EQ(g.status.code, kBufferTooShort);
    EXPECT_STREQ(g.status.getComponent(), "qxslgen22u");
    EXPECT_STREQ(g.status.getFile(), c.file);
    EXPECT_EQ(g.status.getLine(), c.line);
    // The last entry (Quit) is not written; the one before it is.
    for (int32_t w = n - c.entrySize; w < n; ++w) EXPECT_EQ(words[w], kSentinel) << "word " << w;
    EXPECT_NE(words[static_cast<size_t>(n - c.entrySize - 1)], kSentinel);
    EXPECT_NE(g.scanList().generationState(), tGenerationState::kWritten);
  }
}

TEST(WriteHWScanList, ANullBufferIsTooShort) {
  tGenerator g(kPXIV31A);
  g.add(tMeasurementSpec{});
  g.generate(tAcquisitionSpec{});
  g.list->writeHWScanList(nullptr, 32, g.status);
  EXPECT_EQ(g.status.code, kBufferTooShort);
  EXPECT_EQ(g.status.getLine(), 125);  // the first entry is in the per-record list
}

TEST(WriteHWScanList, CustomDecimationCountsPointsOrRefusesARateThatDoesNotDivide) {
  // DC volts at 5.5 digits: 14400 ticks, 900 blocks of 16.
  const struct {
    int32_t deviceId;
    int32_t rate;
    int32_t code;
    int32_t points;
    int32_t line;
  } cases[] = {
      {kPXIV31A, 300, 0, 3, 0},
      {kPXIV31A, 900, 0, 1, 0},
      {kPXIV31A, 7, kDecimationMismatch, 0, 318},
      {kPXIV31A, 0, kDecimationMismatch, 0, 318},
      {kPXIV31A, -3, kDecimationMismatch, 0, 318},
      {kPXIV22A, 7, kDecimationMismatch, 0, 330},
      {kPXIV22A, 0, kDecimationMismatch, 0, 330},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.deviceId << " rate " << c.rate);
    tGenerator g(c.deviceId);
    tMeasurementSpec s;
    if (c.deviceId == kPXIV22A) s.range = 3, s.inputZ = 3;
    s.decimationType = kDecimationCustom;
    s.decimationRate = c.rate;
    g.add(s);
    g.generate(tAcquisitionSpec{});
    ASSERT_EQ(g.status.code, 0);
    g.write();
    EXPECT_EQ(g.status.code, c.code);
    if (c.code != 0) {
      EXPECT_EQ(g.status.getLine(), c.line);
      continue;
    }
    EXPECT_EQ(g.list->getI32(kSLNumPointsPerScan, g.status), c.points);
    EXPECT_EQ(i32(g.entries(kRecord)[0], kSLEDecimationRate), c.rate);
  }
}

TEST(WriteHWScanList, WithoutAPerSampleListBothPeriodsAreTheFirstReading) {
  tGenerator g(kPXIV31A);
  tMeasurementSpec s;
  s.autoZero = kAZOOTypeOncePerMeasurement;
  g.add(s);
  g.generate(tAcquisitionSpec{});
  g.write();
  ASSERT_EQ(g.status.code, 0);
  // AZ (0.004 + 0.001 + 0.0005) then Measure (0.000133333 + 0.001 + 0.0005).
  const double first = 0.0055 + 0.001633333;
  EXPECT_NEAR(g.list->getF64(kSLFirstMeasurementPeriod, g.status), first, 1e-12);
  EXPECT_NEAR(g.list->getF64(kSLNthMeasurementPeriod, g.status), first, 1e-12);
}

TEST(WriteHWScanList, AJumpingGhostBeforeTheFirstReadingAddsItsLoopTimes) {
  // Interleaving four times: [CA, AZ, M, AZ, M (jump -2, repeat 1), AZ, M];
  // every entry but the last is a ghost, so the walk passes the loop.
  tGenerator g(kPXIV31A);
  tMeasurementSpec s;
  s.autoZero = kAZOOTypeOncePerMeasurement;
  s.interleaveCount = 4;
  s.interleaveTime = 0.02;
  g.add(s);
  g.generate(tAcquisitionSpec{});
  g.write();
  ASSERT_EQ(g.status.code, 0);
  const tEntryList& record = g.entries(kRecord);
  ASSERT_EQ(record.size(), 7u);
  auto time = [&](size_t k) {
    return f64(record[k], kSLESwitchTime) + f64(record[k], kSLESettleTime) + f64(record[k], kSLEAutoMeasureTime);
  };
  double expected = 0;
  for (size_t k = 0; k < 7; ++k) expected += time(k);
  expected += 1 * (time(3) + time(4));
  EXPECT_NEAR(g.list->getF64(kSLFirstMeasurementPeriod, g.status), expected, 1e-12);
  EXPECT_EQ(g.list->getI32(kSLNumPointsPerScan, g.status), 1);
}

TEST(WriteHWScanList, ExplicitTimesAreKeptAndSettlingNeverFallsBelowTheMinimum) {
  tGenerator g(kPXIV31A);
  tMeasurementSpec s;
  s.switchTime = 0.0;
  s.settleTime = 0.0;
  s.measureTime = 0.002;
  g.add(s);
  g.generate(tAcquisitionSpec{});
  const std::vector<uint16_t> words = g.write();
  ASSERT_EQ(g.status.code, 0);
  iScanListEntry* m = g.entries(kRecord)[0];
  EXPECT_EQ(f64(m, kSLESettleTime), 32 / 2.88e7);  // the record's minimum settling time
  EXPECT_EQ(words[5], 0x0020);
  EXPECT_EQ(words[7], 0xE100);  // 0.002 s = 57600 ticks
  EXPECT_EQ(words[8], 0x0000);
  // An explicit switching time of 0 is kept.
  EXPECT_EQ(words[3], 0x0000);
}

TEST(WriteHWScanList, AutomaticTimesAreResolvedBeforeWriting) {
  tGenerator g(kPXIV31A);
  g.add(tMeasurementSpec{});
  g.generate(tAcquisitionSpec{});
  ASSERT_EQ(g.status.code, 0);
  iScanListEntry* m = g.entries(kRecord)[0];
  EXPECT_EQ(f64(m, kSLESwitchTime), 0.004);
  EXPECT_EQ(f64(m, kSLESettleTime), 0.001);
  EXPECT_EQ(f64(m, kSLEMeasureTime), 0.0005);
}

// Kept as designed although it looks wrong: the engine never reaches it.
TEST(WriteHWScanList, ASecondWriteAddsTheDelayToTheSettlingTimeAgain) {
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

// Kept as designed although it looks wrong: the engine never reaches it.
TEST(WriteHWScanList, ATripleWithoutARowIsWrittenWithAllOnesAddresses) {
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
