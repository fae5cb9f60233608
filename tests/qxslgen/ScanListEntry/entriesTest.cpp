// Scan-list entries: which ids exist, names, copies, and the wait-for-trigger,
// default-range and auto-settle rules.
#include <gtest/gtest.h>

#include <array>
#include <set>
#include <typeinfo>

#include "ScanListEntry/tScanListEntry.h"
#include "allocationSweep.h"
#include "entryFixture.h"

namespace {

using namespace slgenTest;

TEST(Entries, EachFamilyHasItsIds) {
  const std::set<int32_t> none = {17, 46, 71};
  const struct {
    int32_t deviceId;
    std::set<int32_t> absent;
  } cases[] = {
      {kPXIV31A, {18, 38, 39, 40, 41, 42, 43, 44, 45}},
      {kPXIV31B, {18, 38, 39, 40, 41, 42, 43, 44, 45}},
      {kPXIV31C, {38, 39, 40, 41, 42, 43, 44, 45}},
      {kPXIV22A, {18, 19, 25}},
      {kUSBV22A, {18, 19, 25}},
  };
  for (const auto& c : cases) {
    tEntryFixture f(c.deviceId);
    for (int32_t id = 0; id < kSLEAttributeCount; ++id) {
      const bool present = f.entry->isAccessibleI32(id, 7, f.status) != 0;
      EXPECT_EQ(present, none.count(id) == 0 && c.absent.count(id) == 0) << c.deviceId << " id " << id;
      // A missing id reads 0 and ignores writes.
      if (!present) {
        f.set(id, 5);
        f.setF(id, 5.0);
        EXPECT_EQ(f.get(id), 0);
        EXPECT_EQ(f.getF(id), 0.0);
      }
    }
    for (int32_t id : {-1, 72, 1000}) {
      f.set(id, 5);
      f.entry->calculateI32(id, f.status);
      EXPECT_EQ(f.get(id), 0);
    }
    EXPECT_EQ(f.status.code, 0);
  }
}

TEST(Entries, NamesComeFromTheIdTable) {
  tEntryFixture f(kPXIV22A);
  EXPECT_STREQ(f.entry->getI32AttributeName(kSLEHostMode, f.status), "kSLEHostMode");
  EXPECT_STREQ(f.entry->getI32AttributeName(kSLECoeffOffset, f.status), "kSLECoeffOffset");
  EXPECT_STREQ(f.entry->getI32AttributeName(kSLEPowerVoltageRange, f.status), "kSLEPowerVoltageRange");
  EXPECT_STREQ(f.entry->getI32AttributeName(kSLEI32InvalidAttribute, f.status), "kSLEI32InvalidAttribute");
  EXPECT_STREQ(f.entry->getF64AttributeName(kSLEF64InvalidAttribute, f.status), "kSLEF64InvalidAttribute");
  EXPECT_STREQ(f.entry->getF64AttributeName(kSLEResolution, f.status), "kSLEResolution");
  EXPECT_STREQ(f.entry->getI32AttributeName(kSLEResolution, f.status), "");
  EXPECT_STREQ(f.entry->getF64AttributeName(kSLEI32InvalidAttribute, f.status), "");
  EXPECT_STREQ(f.entry->getI32AttributeName(-1, f.status), "");
  tStatus2 error;
  error.setCode(-1, "test", "here", 1);
  EXPECT_STREQ(f.entry->getI32AttributeName(kSLEHostMode, error), "");
  EXPECT_STREQ(f.entry->getF64AttributeName(kSLEF64InvalidAttribute, error), "");
}

TEST(Entries, AClonedEntryIsIndependentAndOfItsSourcesClass) {
  tMeasurementSpec s;
  s.calcMode = 1;
  tEntryFixture f(kPXIV31C, s);
  f.calculateAll();
  f.set(kSLEQuit, 1);
  iScanListEntry* copy = f.entry->clone(f.status);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(typeid(*copy), typeid(tScanListEntryV31C));
  EXPECT_EQ(copy->getI32(kSLECalcMode, f.status), 1);
  EXPECT_EQ(copy->getI32(kSLEQuit, f.status), 1);
  EXPECT_EQ(copy->getI32(kSLECoeffOffset, f.status), 5);
  EXPECT_EQ(copy->getMeasurementInfo(), f.info);
  // The copy's attributes work on the copy.
  copy->setI32(kSLERange, 16, f.status);
  EXPECT_EQ(copy->getI32(kSLECoeffOffset, f.status), 0);
  EXPECT_EQ(f.get(kSLECoeffOffset), 5);
  std::array<uint16_t, 16> words{};
  copy->writeHW(words.data(), f.status);
  EXPECT_EQ(words[1] & 0x1F, 16);
  f.factory->destroyScanListEntry(copy, f.status);
  EXPECT_EQ(f.status.code, 0);
}

TEST(Entries, WaitForTriggerTakesAFixedRangeAndTheMinimumTimes) {
  const struct {
    int32_t deviceId;
    int32_t mode, range, expectedRange;
  } cases[] = {
      {kPXIV31A, 0, 12, 6},   // DC volts, auto range -> kRange300
      {kPXIV31A, 0, 13, 6},   // no change -> kRange300
      {kPXIV31A, 0, 14, 13},  // auto range once -> no change
      {kPXIV31A, 4, 12, 10},  // two-wire resistance -> kRange10M
      {kPXIV31A, 6, 12, 3},   // DC current -> kRange1
      {kPXIV31A, 0, 4, 4},    // a real range stays
      {kPXIV22A, 0, 13, 5},
  };
  for (const auto& c : cases) {
    tMeasurementSpec s;
    s.mode = c.mode, s.range = c.range;
    tEntryFixture f(c.deviceId, s);
    f.calculateAll();
    f.entry->makeWaitForTrigger(f.status);
    SCOPED_TRACE(testing::Message() << c.deviceId << " mode " << c.mode << " range " << c.range);
    EXPECT_EQ(f.get(kSLERange), c.expectedRange);
    EXPECT_EQ(f.get(kSLEEntryType), kEntryTypeWaitForTrigger);
    EXPECT_EQ(f.getF(kSLESettleTime), f.getF(kSLEMinSettleTime));
    EXPECT_EQ(f.getF(kSLEMeasureTime), f.getF(kSLEMinMeasureTime));
    for (int32_t id : {kSLEGetGain, kSLEGetOffset, kSLESetGain, kSLESetOffset}) EXPECT_EQ(f.get(id), 0) << id;
    EXPECT_EQ(f.get(kSLESA), 1);
  }
}

TEST(Entries, FunctionDefaultRangeByMode) {
  const struct {
    int32_t mode, range, inputZ;
  } cases[] = {
      {0, 6, 2},   // DC volts: kRange300, kImpedance10M
      {1, 6, 3},   // AC volts: kRange300, kImpedance1M
      {4, 10, 9},  // two-wire resistance: kRange10M, impedance unchanged
      {6, 3, 9},   // DC current: kRange1
      {9, 1, 9},   // diode: nothing
  };
  for (const auto& c : cases) {
    tMeasurementSpec s;
    s.mode = c.mode, s.range = 1, s.inputZ = 9;
    tEntryFixture f(kPXIV31A, s);
    f.calculateAll();
    f.entry->setFunctionDefaultRange(f.status);
    EXPECT_EQ(f.get(kSLERange), c.range) << c.mode;
    EXPECT_EQ(f.get(kSLEInputZ), c.inputZ) << c.mode;
  }
}

TEST(Entries, AutoSettleAppliesToMeasureEntriesWithTheDefaultMarker) {
  const struct {
    int32_t deviceId;
    int32_t mode, range, inputZ, autoZero, ohmsOffset;
    double settle;  // settle time before
    int32_t scanning, first;
    double expected;
    int32_t firstAfter;
  } cases[] = {
      // DC volts with AZ once per measurement: half the automatic 0.001 s.
      {kPXIV31A, 0, 4, 2, 3, 0, -1, 0, 1, 0.0005, 1},
      // The first measure entry of a scanning list keeps the marker.
      {kPXIV31A, 0, 4, 2, 3, 0, -1, 1, 1, -1, 0},
      // The second one is adjusted.
      {kPXIV31A, 0, 4, 2, 3, 0, -1, 1, 0, 0.0005, 0},
      // A time that is not the marker stays.
      {kPXIV31A, 0, 4, 2, 3, 0, 0.25, 0, 1, 0.25, 1},
      // AC volts with AZ: the record's short settling time (3 us).
      {kPXIV31A, 1, 4, 3, 3, 0, -1, 0, 1, 3e-6, 1},
      // Without auto zero: the minimum settling time.
      {kPXIV31A, 0, 4, 2, 0, 0, -1, 0, 1, 32 / 2.88e7, 1},
      // Offset compensation: the automatic time itself (two-wire 10 k: 0.005 s).
      {kPXIV31A, 4, 7, 0, 0, 1, -1, 0, 1, 0.005, 1},
      // V22A with auto zero: the automatic time (DC volts 10 V: 0.01 s).
      {kPXIV22A, 0, 3, 3, 3, 0, -1, 0, 1, 0.01, 1},
  };
  for (const auto& c : cases) {
    tMeasurementSpec s;
    s.mode = c.mode, s.range = c.range, s.inputZ = c.inputZ, s.autoZero = c.autoZero, s.ohmsOffset = c.ohmsOffset;
    s.settleTime = c.settle;
    tEntryFixture f(c.deviceId, s);
    f.calculateAll();
    int32_t first = c.first;
    f.entry->applyAutoSettle(c.scanning, &first, f.status);
    SCOPED_TRACE(testing::Message() << c.deviceId << " mode " << c.mode << " scanning " << c.scanning);
    EXPECT_DOUBLE_EQ(f.getF(kSLESettleTime), c.expected);
    EXPECT_EQ(first, c.firstAfter);
  }
  // Not a measure entry: nothing.
  tEntryFixture f(kPXIV31A);
  f.calculateAll();
  f.set(kSLEEntryType, kEntryTypeAZ);
  int32_t first = 1;
  f.entry->applyAutoSettle(1, &first, f.status);
  EXPECT_EQ(f.getF(kSLESettleTime), -1.0);
  EXPECT_EQ(first, 1);
}

TEST(Entries, ClearAllZeroesAndCalculationRestores) {
  tEntryFixture f(kPXIV31A);
  f.calculateAll();
  EXPECT_EQ(f.get(kSLEGetGain), 1);
  f.entry->clearAll(f.status);
  EXPECT_EQ(f.get(kSLEGetGain), 0);
  EXPECT_EQ(f.getF(kSLEMinSettleTime), 0.0);
  f.entry->calculateI32(kSLEGetGain, f.status);
  EXPECT_EQ(f.get(kSLEGetGain), 1);
}

TEST(Entries, AnEntryCopyThatIsNotCompleteIsDeletedAndNoClone) {
  tEntryFixture f(kPXIV31A);
  f.calculateAll();
  bool incompleteSeen = false;
  qxtest::sweepAllocationFailures(
      [&](qxtest::tFailPoint& fail) {
        tStatus2 status;
        fail.arm();
        iScanListEntry* copy = f.entry->clone(status);
        fail.disarm();
        if (fail.refused()) {
          EXPECT_EQ(copy, nullptr);
          // A refused attribute or hardware entry leaves the caller's status clean.
          incompleteSeen = incompleteSeen || status.code == 0;
        }
        delete copy;
        return status.code;
      },
      {kAllocatorCode});
  EXPECT_TRUE(incompleteSeen);
}

}  // namespace
