// The entry attribute classes: conversions, computed values and cascades.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "entryFixture.h"

namespace {

using namespace slgenTest;

// Exercises the attributes of a single scan-list entry: conversion between Float64 and Int32,
// values computed from the measurement spec, and values that follow when another attribute
// changes. Each test builds its own tEntryFixture from a device and an optional spec, so no state
// passes between tests. calculateAll fills the entry from the spec; later writes through set and
// setF are seen by derived values at the next read, without another calculateAll.
TEST(Attributes, Float64WritesIntoInt32ValuesTruncateAndSaturate) {
  tEntryFixture f(kPXIV31A);
  const struct {
    double in;
    int32_t out;
  } cases[] = {
      {2.9, 2},
      {-2.9, -2},
      {1e20, std::numeric_limits<int32_t>::max()},
      {-1e20, std::numeric_limits<int32_t>::min()},
      {std::nan(""), 0},
      {2147483647.5, std::numeric_limits<int32_t>::max()},
  };
  // The range limits have to be applied before the cast, since converting an out-of-range double
  // to int32_t is undefined in C++. 2147483647.5 sits just past the limit and still gives the
  // maximum.
  for (const auto& c : cases) {
    f.setF(kSLEDecimationRate, c.in);
    EXPECT_EQ(f.get(kSLEDecimationRate), c.out) << c.in;
  }
  // Float64 values read as Int32 the same way.
  f.setF(kSLEResolution, -7.9);
  // The attribute holds a double, so here the conversion happens on reading, not on writing.
  EXPECT_EQ(f.get(kSLEResolution), -7);
  f.setF(kSLEResolution, 3e10);
  EXPECT_EQ(f.get(kSLEResolution), std::numeric_limits<int32_t>::max());
}

// The clock runs at 28.8 MHz. Half a step (8) is added, the sum is truncated and the low four bits
// are cleared, so 0.004 s gives 115200 + 8 = 115208 and then 115200.
TEST(Attributes, TimesBecomeClockTicksRoundedToSixteen) {
  tEntryFixture f(kPXIV31A);
  const struct {
    double seconds;
    int32_t ticks;
  } cases[] = {
      {1e-6, 32},                                       // 28.8 + 8 = 36.8 -> 36 -> 32
      {0.0, 0},        {-1.0, -28800000},               // the default-time marker
      {0.004, 115200}, {std::nan(""), 0}, {1e30, -16},  // saturated count, low 32 bits with the low four cleared
  };
  for (const auto& c : cases) {
    // Only the time in seconds is written; the tick count is a separate attribute derived from it.
    f.setF(kSLESwitchTime, c.seconds);
    EXPECT_EQ(f.get(kSLESwitchTimeI32), c.ticks) << c.seconds;
  }
  f.setF(kSLESettleTime, 0.001);
  EXPECT_EQ(f.get(kSLESettleTimeI32), 28800);
}

// A count n is stored as n - 1 extra passes, so 5 gives repeat 4. Counts 0 and 1 both store 0, and
// the jump flag tells them apart: 0 jumps, 1 does not. The pointer is -1 for a lone entry and -2
// when auto zero per measurement or ohms offset puts another entry before it. The smallest int32_t
// stays as it is, because subtracting 1 would overflow.
TEST(Attributes, RepeatJumpAndJumpPointerFollowTheRepeatCount) {
  const struct {
    int32_t repeat;
    int32_t autoZero;
    int32_t ohmsOffset;
    int32_t expectedRepeat, jump, jumpPtr;
  } cases[] = {
      {0, 0, 0, 0, 1, -1},
      {1, 0, 0, 0, 0, 0},
      {2, 0, 0, 1, 1, -1},
      {5, 0, 0, 4, 1, -1},
      {2, kAZOOTypeOncePerMeasurement, 0, 1, 1, -2},
      {1, kAZOOTypeOncePerMeasurement, 0, 0, 0, 0},
      {2, 0, 1, 1, 1, -2},
      {std::numeric_limits<int32_t>::min(), 0, 0, std::numeric_limits<int32_t>::min(), 1, -1},
  };
  for (const auto& c : cases) {
    tMeasurementSpec s;
    s.repeat = c.repeat;
    s.autoZero = c.autoZero;
    s.ohmsOffset = c.ohmsOffset;
    tEntryFixture f(kPXIV31A, s);
    f.calculateAll();
    SCOPED_TRACE(testing::Message() << "repeat " << c.repeat << " az " << c.autoZero);
    EXPECT_EQ(f.get(kSLERepeat), c.expectedRepeat);
    EXPECT_EQ(f.get(kSLEJump), c.jump);
    EXPECT_EQ(f.get(kSLEJumpPtr), c.jumpPtr);
  }
}

TEST(Attributes, OffsetAddressFollowsTheRenumberedAutoZeroCode) {
  // PXI-V31A row 17 is AC voltage (1, 1, 3); n = 170.
  const struct {
    int32_t miAutoZero;
    int32_t entryAutoZero;
    // With c = 17 and n = 170: 17 + 340 = 357, 17 + 170 = 187, and 3 * 170 = 510, which no longer
    // depends on the row. The unknown type 7 is treated like no auto zero.
    int32_t offset;
  } cases[] = {
      {kAZOOTypeNone, 0, 17},
      {kAZOOTypeOncePerAcq, 2, 357},          // c + 2n
      {kAZOOTypeOncePerScan, 1, 187},         // c + n
      {kAZOOTypeOncePerMeasurement, 3, 510},  // 3n
      {kAZOOTypeOhmsOffset, 0, 17},
      {7, 0, 17},
  };
  for (const auto& c : cases) {
    tMeasurementSpec s;
    s.mode = 1, s.range = 1, s.inputZ = 3, s.autoZero = c.miAutoZero;
    tEntryFixture f(kPXIV31A, s);
    f.calculateAll();
    SCOPED_TRACE(c.miAutoZero);
    EXPECT_EQ(f.get(kSLECoeffOffset), 17);
    EXPECT_EQ(f.get(kSLEAutoZero), c.entryAutoZero);
    EXPECT_EQ(f.get(kSLEOffset), c.offset);
    EXPECT_EQ(f.get(kSLEGain), 17);
    // ADC entries and offset compensation address the shared constant.
    f.set(kSLEEntryType, kEntryTypeADCAZ);
    // Changing the entry type alone moves the offset; setting it back must restore the earlier
    // address, so the override leaves nothing behind.
    EXPECT_EQ(f.get(kSLEOffset), 510);
    f.set(kSLEEntryType, kEntryTypeMeasure);
    EXPECT_EQ(f.get(kSLEOffset), c.offset);
  }
}

// Such a mode carries range and inputZ with it, so the spec's 3 and 2 are ignored. Computing any
// one of the three ids must fill in the other two.
TEST(Attributes, ACalibrationConfigurationModeSetsAllThreeCoordinates) {
  for (int32_t id : {kSLEMode, kSLERange, kSLEInputZ}) {
    tMeasurementSpec s;
    s.mode = 100000;  // "Cal_10uA_10k_G10": (14, 8, 0)
    s.range = 3, s.inputZ = 2;
    tEntryFixture f(kPXIV31A, s);
    f.calculateAll();
    // Without clearing, the values left by calculateAll would satisfy the checks even if
    // calculateI32 set one coordinate only.
    f.entry->clearAll(f.status);
    f.entry->calculateI32(id, f.status);
    EXPECT_EQ(f.get(kSLEMode), 14) << id;
    EXPECT_EQ(f.get(kSLERange), 8) << id;
    EXPECT_EQ(f.get(kSLEInputZ), 0) << id;
    EXPECT_EQ(f.get(kSLECoeffOffset), 113) << id;  // row of (14, 8, 0)
  }
}

// The auto-range codes differ by model, for example 12 to 14 on PXI-V31A and 13 to 15 on PXI-V22A,
// so the same number can be a code on one and not on another. 0 stands for such a code and -1 for
// a triple with no row.
TEST(Attributes, CoefficientOffsetIsZeroForAutoRangeCodesAndMinusOneWithoutARow) {
  const struct {
    int32_t deviceId;
    int32_t range;
    int32_t expected;
  } cases[] =
      {
          {kPXIV31A, 12, 0}, {kPXIV31A, 13, 0}, {kPXIV31A, 14, 0}, {kPXIV22A, 13, 0},
          {kPXIV22A, 14, 0}, {kPXIV22A, 15, 0}, {kPXIV31C, 16, 0}, {kPXIV31C, 17, 0},
          {kPXIV31C, 18, 0}, {kPXIV31B, 19, 0}, {kPXIV31A, 1, -1},  // DC voltage has no range 1
          {kPXIV31A, 4, 5},
      };
  for (const auto& c : cases) {
    tMeasurementSpec s;
    s.mode = 0, s.range = c.range, s.inputZ = 2;
    tEntryFixture f(c.deviceId, s);
    f.calculateAll();
    EXPECT_EQ(f.get(kSLECoeffOffset), c.expected) << c.deviceId << " range " << c.range;
  }
}

// The query returns the requested bits that the attribute has. Derived values such as
// kSLECoeffOffset and the tick counts answer 1 alone, and ids that the model lacks or that lie
// outside the table answer 0.
TEST(Attributes, AccessBitsTellWhoWritesAValue) {
  tEntryFixture f(kPXIV31A);
  const struct {
    int32_t id;
    int32_t access;
  } cases[] = {
      {kSLEEntryType, 3},
      {kSLEMode, 7},
      {kSLEQuit, 3},
      {kSLEGetGain, 7},
      {kSLECoeffOffset, 1},
      {kSLEADCCalOffset, 1},
      {kSLESwitchTimeI32, 1},
      {kSLECurrentDelay, 3},
      {kSLEAutoSettleTime, 1},
      {kSLEAutoSettleTimeAZ, 1},
      {kSLEResolution, 7},
      {kSLEADCSamples, 0},
      {-1, 0},
      {72, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(f.entry->isAccessibleI32(c.id, 7, f.status), c.access) << c.id;
    // Both queries accept an id of either value type, and mask 2 picks one bit: access 3 gives 2,
    // access 1 gives 0.
    EXPECT_EQ(f.entry->isAccessibleF64(c.id, 2, f.status), c.access & 2) << c.id;
  }
}

TEST(Attributes, AutomaticTimesUseTheTimingKindOfTheEntryType) {
  tMeasurementSpec s;
  s.autoZero = kAZOOTypeOncePerMeasurement;
  tEntryFixture f(kPXIV31A, s);
  f.calculateAll();
  const struct {
    int32_t type;
    int32_t settle;
    int32_t measure;
  } cases[] = {
      {kEntryTypeAZ, kSLEAutoSettleTimeAZ, kSLEAutoMeasureTimeAZ},
      {kEntryTypeADCAZ, kSLEAutoSettleTimeADCCal, kSLEAutoMeasureTimeADCCal},
      {kEntryTypeADCMeasure, kSLEAutoSettleTimeADCCal, kSLEAutoMeasureTimeADCCal},
      {kEntryTypeOffsetCompensatedOhms, kSLEAutoSettleTimeOCO, kSLEAutoMeasureTimeOCO},
      {kEntryTypeADCCalWait, kSLEAutoSettleTimeADCCalWait, kSLEAutoMeasureTimeADCCalWait},
  };
  for (const auto& c : cases) {
    // The general automatic times are read again after each type change and must match the pair
    // kept for that type.
    f.set(kSLEEntryType, c.type);
    EXPECT_EQ(f.getF(kSLEAutoSettleTime), f.getF(c.settle)) << c.type;
    EXPECT_EQ(f.getF(kSLEAutoMeasureTime), f.getF(c.measure)) << c.type;
  }
  // A measure entry: DC volts 10 V settles 0.001 s and measures 0.0005 s at
  // 5.5 digits; unknown types count as measure entries.
  for (int32_t type : {int32_t{kEntryTypeMeasure}, int32_t{kEntryTypeQuit}, 14, -3}) {
    f.set(kSLEEntryType, type);
    EXPECT_EQ(f.getF(kSLEAutoSettleTime), 0.001) << type;
    EXPECT_EQ(f.getF(kSLEAutoMeasureTime), 0.0005) << type;
  }
  // A requested time is taken as given.
  f.setF(kSLEMeasureTime, 0.02);
  // A set time replaces the automatic 0.0005 s that the same entry gave just before.
  EXPECT_EQ(f.getF(kSLEAutoMeasureTime), 0.02);
  // Only the Float64 read computes; the Int32 read gives the stored value.
  EXPECT_EQ(f.get(kSLEAutoMeasureTime), 0);
}

TEST(Attributes, AnErrorStatusMakesEveryComputedValueZero) {
  tEntryFixture f(kPXIV31A);
  // Fills in real values first, so the zeros below come from the error status and not from an
  // empty entry.
  f.calculateAll();
  tStatus2 error;
  error.setCode(-7, "test", "here", 1);
  EXPECT_EQ(f.entry->getI32(kSLECoeffOffset, error), 0);
  EXPECT_EQ(f.entry->getF64(kSLEAutoSettleTime, error), 0.0);
  f.entry->setI32(kSLEQuit, 1, error);
  // Read with the fixture's own status, so 0 shows that the write was dropped.
  EXPECT_EQ(f.get(kSLEQuit), 0);
  EXPECT_EQ(error.code, -7);
}

// Each coordinate needs its own bounds check: a combined index could land on another triple's row,
// and with the largest int32_t in all three places it would overflow.
TEST(Attributes, TriplesOutsideTheModelsPlanesHaveNoRow) {
  const struct {
    int32_t deviceId, mode, range, inputZ;
  } cases[] = {
      {kPXIV31A, 43, 0, 0}, {kPXIV31A, 0, 15, 0},
      {kPXIV31A, 0, 4, 4},  {kPXIV31A, -1, -1, -1},
      {kPXIV22A, 8, 0, 0},  {kPXIV22A, 0, 16, 0},
      {kPXIV22A, 0, 3, 5},  {kPXIV31C, 51, 0, 0},
      {kPXIV31B, 0, 20, 0}, {kPXIV31A, 0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF},
  };
  for (const auto& c : cases) {
    tMeasurementSpec s;
    s.mode = c.mode, s.range = c.range, s.inputZ = c.inputZ;
    tEntryFixture f(c.deviceId, s);
    f.calculateAll();
    EXPECT_EQ(f.get(kSLECoeffOffset), -1) << c.mode << " " << c.range << " " << c.inputZ;
  }
}

}  // namespace
