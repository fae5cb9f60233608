/*
 * Builds the device information record of a model. deviceInfoOf looks up the model's line, derives
 * its family, fills the plain fields, copies the family's column of timing cells into the record
 * and then calls completeLoadTimeConstants to turn tick counts into seconds. kTimingConstants and
 * kTimingFields are joined by position alone: row k of the first supplies the value, row k of the
 * second says which member receives it. completeLoadTimeConstants can run again on a finished
 * record, because it reads only the clock, the family code, the shortest step's ticks and the
 * constant table, none of which it changes.
 */
#pragma once
// Device information of each model: one statement per field, with the values
// of the four families side by side, then the timing constants as a table
// with one column per family.

#include <initializer_list>
#include <iterator>

#include "build/tableBuilders.h"
#include "data/family.h"
#include "data/models.h"
#include "qxdmmcaps/tDMMCaps.h"

namespace nQXDMMCAPS000::data {

// One tick lasts 1/2.88e7 s, so 28800 ticks make 1 ms and the 115200 ticks of timing constant 1
// come to 4 ms.
inline constexpr double kClockHz = 2.88e7;

// ---- timing constants

// A timing constant of one family: seconds computed from ticks when the
// library loads ("init"), seconds stored as given, or absent (-1, -1).
struct tTimingCell {
  // True only for cells made by ticks(); it decides whether completeLoadTimeConstants overwrites
  // the seconds.
  bool fromTicks;
  double seconds;
  // Signed so that -1 can mean no tick count; in the record's uint32_t it becomes 4294967295.
  int64_t ticks;
};
// The -1.0 is a placeholder that stays in the record only until completeLoadTimeConstants divides
// n by the clock.
constexpr tTimingCell ticks(int64_t n) { return {true, -1.0, n}; }
// The seconds are kept exactly as written even when n is given: V31B's constant 2 has 11520 ticks
// beside 0.0004 s, and the quotient is never computed.
constexpr tTimingCell stored(double seconds, int64_t n = -1) { return {false, seconds, n}; }
constexpr tTimingCell absent() { return {false, -1.0, -1}; }

struct tTimingLine {
  int32_t number;
  // Indexed by columnOf(family), so the cells of a row must stay in the order of the column
  // heading.
  tTimingCell cells[kFamilyCount];
};

// clang-format off
inline constexpr tTimingLine kTimingConstants[] = {
//  #    V22A               V31A                   V31B                    V31C
  {1,  {ticks(144000),    ticks(115200),         ticks(115200),          ticks(115200)}},
  {2,  {absent(),         stored(0.0004, -1),    stored(0.0004, 11520),  stored(0.0004, -1)}},
  {3,  {ticks(2840),      ticks(256),            ticks(256),             ticks(256)}},
  {4,  {ticks(10),        ticks(32),             ticks(32),              ticks(32)}},
  {5,  {ticks(10),        absent(),              absent(),               absent()}},
  {6,  {absent(),         absent(),              ticks(8192),            absent()}},
  {7,  {absent(),         ticks(8192),           ticks(8192),            ticks(8192)}},
  {8,  {absent(),         ticks(3840),           ticks(3840),            ticks(3840)}},
  {9,  {absent(),         ticks(3840),           ticks(3840),            ticks(2304)}},
  {10, {absent(),         ticks(3840),           ticks(3840),            ticks(3840)}},
  {11, {absent(),         absent(),              absent(),               ticks(345600)}},
  {12, {absent(),         absent(),              absent(),               ticks(144000)}},
  {13, {stored(2e-6),     stored(2e-6),          stored(2e-6),           stored(2e-6)}},
  {14, {ticks(14400),     ticks(20160),          ticks(20160),           ticks(20160)}},
  {15, {absent(),         absent(),              ticks(201600),          absent()}},
  {16, {absent(),         absent(),              ticks(403200),          absent()}},
  {17, {absent(),         absent(),              ticks(288000),          absent()}},
  {18, {absent(),         absent(),              ticks(259200),          absent()}},
  {19, {absent(),         absent(),              absent(),               ticks(2880000)}},
};
// clang-format on
static_assert(std::size(kTimingConstants) == 19);

// The field of each timing constant: a pair or a single float64.
struct tTimingField {
  // Exactly one of the two pointers is set in each row. The code tests pair and otherwise goes
  // through single without a test, so a row with both null would dereference a null member
  // pointer.
  tDMMCapsTimePair tDMMCapsDeviceInfo::*pair;
  double tDMMCapsDeviceInfo::*single;
};
// Entry k must name the member for timing constant k + 1. A constant held as a single double has
// no place for its ticks, so those stay in kTimingConstants alone.
inline constexpr tTimingField kTimingFields[] = {
    {&tDMMCapsDeviceInfo::timingConstant1, nullptr},  {&tDMMCapsDeviceInfo::timingConstant2, nullptr},
    {nullptr, &tDMMCapsDeviceInfo::timingConstant3},  {nullptr, &tDMMCapsDeviceInfo::timingConstant4},
    {nullptr, &tDMMCapsDeviceInfo::timingConstant5},  {&tDMMCapsDeviceInfo::timingConstant6, nullptr},
    {&tDMMCapsDeviceInfo::timingConstant7, nullptr},  {&tDMMCapsDeviceInfo::timingConstant8, nullptr},
    {&tDMMCapsDeviceInfo::timingConstant9, nullptr},  {&tDMMCapsDeviceInfo::timingConstant10, nullptr},
    {&tDMMCapsDeviceInfo::timingConstant11, nullptr}, {&tDMMCapsDeviceInfo::timingConstant12, nullptr},
    {nullptr, &tDMMCapsDeviceInfo::timingConstant13}, {&tDMMCapsDeviceInfo::timingConstant14, nullptr},
    {&tDMMCapsDeviceInfo::timingConstant15, nullptr}, {&tDMMCapsDeviceInfo::timingConstant16, nullptr},
    {&tDMMCapsDeviceInfo::timingConstant17, nullptr}, {&tDMMCapsDeviceInfo::timingConstant18, nullptr},
    {&tDMMCapsDeviceInfo::timingConstant19, nullptr},
};
// Both loops over the timing constants take their bound from kTimingConstants and index this table
// with it.
static_assert(std::size(kTimingFields) == std::size(kTimingConstants));

// Ties each row's printed number to its position, which is what the lookups really use: the row at
// index 2 must be numbered 3. A row inserted or moved without renumbering stops the build.
constexpr bool timingLinesNumbered() {
  for (size_t k = 0; k < std::size(kTimingConstants); ++k)
    if (kTimingConstants[k].number != static_cast<int32_t>(k + 1)) return false;
  return true;
}
static_assert(timingLinesNumbered());

// What the load-time initializer computes: the ADC rate, the shortest step
// and every "init" timing constant, each from the record's own clock. Used
// both to build the constant-initialised records and at load time, so the two
// agree bit for bit.
constexpr void completeLoadTimeConstants(tDMMCapsDeviceInfo& info) {
  // Codes 4 to 7 map to family values 0 to 3, so V31C's code 7 gives 3. The record holds no
  // tFamily, which is why the family is recovered from the code.
  const tFamily family = static_cast<tFamily>(info.familyCode - 4);
  const double c = info.clockHz;
  // One sixteenth of the clock: 28.8 MHz gives 1.8 MHz.
  info.adcRateHz = c * 0.0625;
  // The divisor is a double, so the fraction survives: 592 ticks give about 20.56 microseconds.
  info.shortestStep.seconds = info.shortestStep.ticks / c;
  for (size_t k = 0; k < std::size(kTimingConstants); ++k) {
    const tTimingCell& cell = kTimingConstants[k].cells[columnOf(family)];
    // Stored and absent cells keep the seconds that deviceInfoOf has already written.
    if (!cell.fromTicks) continue;
    const double seconds = static_cast<double>(cell.ticks) / c;
    // For a pair only the seconds change; its tick count was set by deviceInfoOf.
    if (kTimingFields[k].pair != nullptr) {
      (info.*kTimingFields[k].pair).seconds = seconds;
    } else {
      info.*kTimingFields[k].single = seconds;
    }
  }
}

// ---- device information

template <class T, size_t N>
constexpr void assign(T (&field)[N], std::initializer_list<T> values) {
  // A list must fill the whole array, so a short one cannot leave trailing elements unset. T is
  // deduced from both arguments, so literals need the field's exact element type, hence the u
  // suffixes in the calls for unsigned fields.
  if (values.size() != N) build::runListLengthDiffersFromTable();
  size_t k = 0;
  for (T v : values) field[k++] = v;
}

constexpr tDMMCapsDeviceInfo deviceInfoOf(tModel model) {
  const tModelLine& m = kModels[model];
  const tFamily f = familyOf(m);
  const bool v22a = f == tFamily::kV22A;
  const bool usb = model == kUSBV22A;
  tDMMCapsDeviceInfo i{};
  // clang-format off
  if (v22a) assign(i.familyConstants, {1.0 / 3000, 1.035, 1.0 / 900, 1.0 / 1500}); else assign(i.familyConstants, {-1.0, -1.0, -1.0, -1.0});
  i.familyCode = m.familyCode;
  i.busName = m.busName;
  i.firstCalConfigId = 100000;
  i.clockHz = kClockHz;
  if (v22a) assign(i.infoWordsA, {196592u, 196480u}); else assign(i.infoWordsA, {589808u, 589696u});
  assign(i.infoWordsB, {112u, 16u});
  i.infoValueA = 40;
  i.busKind = m.busKind;
  i.productName = m.productName;
  i.deviceId = m.deviceId;
  i.deviceIdExtra = f == tFamily::kV31C ? 576 : 0;
  i.deviceByteOrder = v22a ? 0 : 1;
  i.defaultEepromMajorVersion = byFamily(f, 104.0, 107.0, 107.0, 108.0);
  i.infoWordsC = v22a ? tDMMCapsInfoWordsC{15, 196478} : tDMMCapsInfoWordsC{-1, 589694};
  i.infoWordD = f == tFamily::kV31C ? 1024 : 0;
  i.infoWordE = 2304;
  i.shortName = m.shortName;
  i.infoValueB = 1e11;
  i.infoWordF = usb ? 29528 : 0;
  i.calConfigCount = byFamily(f, 1u, 60u, 61u, 80u);
  i.adcRateHz = -1;  // load time
  i.infoValueC = v22a ? 3.5 : -1;
  if (v22a) assign(i.infoWordsG, {30, 16}); else if (f == tFamily::kV31B) assign(i.infoWordsG, {86, -1}); else assign(i.infoWordsG, {90, -1});
  i.maxScanListWords = v22a ? 65280 : 16383;
  i.shortestStep = {-1, 592};  // seconds at load time
  i.rowCount = byFamily(f, 37u, 170u, 173u, 252u);
  // For V31C these are entries 1, 3 and 2 of kDimensions in V31C.h, in that order; the row count
  // and configuration count above equal its entries 0 and 4. They are separate literals, so change
  // both places together.
  switch (f) { case tFamily::kV22A: assign(i.dimensionCopies, {0u, 0u, 0u}); break; case tFamily::kV31A: assign(i.dimensionCopies, {36u, 1u, 14u}); break; case tFamily::kV31B: assign(i.dimensionCopies, {30u, 1u, 15u}); break; case tFamily::kV31C: assign(i.dimensionCopies, {36u, 79u, 14u}); break; }
  i.familyName = m.familyName;
  if (v22a) assign(i.infoWordsH, {12, -1}); else assign(i.infoWordsH, {12, 8});
  switch (f) { case tFamily::kV22A: assign(i.scanMemoryOffsets, {0u, 111u, 74u, 37u}); break; case tFamily::kV31A: assign(i.scanMemoryOffsets, {0u, 510u, 340u, 170u}); break; case tFamily::kV31B: assign(i.scanMemoryOffsets, {0u, 519u, 346u, 173u}); break; case tFamily::kV31C: assign(i.scanMemoryOffsets, {0u, 756u, 504u, 252u}); break; }
  i.extCalIntervalMonths = v22a ? 12 : 24;
  // Only this word and infoWordF separate the USB model from the rest of its family by a direct
  // test of the model.
  i.infoWordI = v22a ? (usb ? 0 : 1) : 255;
  i.wordsPerHardwareEntry = v22a ? 13 : 16;
  i.entryOverheadSeconds = v22a ? 1.6731e-6 : -1;
  i.infoWordJ = -1;
  i.driverLibrary = m.driverLibrary;
  i.autoValue = -1;
  i.timingWordAfter7 = v22a ? 10 : -1;
  i.calUserDefinedInfoMaxSize = 24;
  i.infoWordK = 8;
  // clang-format on

  for (size_t k = 0; k < std::size(kTimingConstants); ++k) {
    // Copies every cell first, placeholders included: V31C's constant 11 is {-1, 345600} here and
    // gets its 0.012 s from the call below.
    const tTimingCell& cell = kTimingConstants[k].cells[columnOf(f)];
    if (kTimingFields[k].pair != nullptr) {
      i.*kTimingFields[k].pair = {cell.seconds, static_cast<uint32_t>(cell.ticks)};
    } else {
      i.*kTimingFields[k].single = cell.seconds;
    }
  }
  // Must come after the clock, the family code, the step's ticks and the loop above, which would
  // otherwise put -1 back over the computed seconds.
  completeLoadTimeConstants(i);

  // The scan-memory offsets are 0, 3n, 2n and n for n rows.
  const uint32_t n = i.rowCount;
  // Catches a row count edited without its offsets: 252 rows require 0, 756, 504 and 252.
  if (i.scanMemoryOffsets[0] != 0 || i.scanMemoryOffsets[1] != 3 * n || i.scanMemoryOffsets[2] != 2 * n ||
      i.scanMemoryOffsets[3] != n)
    build::derivedValueDisagrees();
  // Confirms that the code taken from the model line leads to the same family as familyOf, since
  // completeLoadTimeConstants picks its column by the code and this function by the family.
  if (i.familyCode != byFamily(f, 4u, 5u, 6u, 7u)) build::derivedValueDisagrees();
  return i;
}

}  // namespace nQXDMMCAPS000::data
