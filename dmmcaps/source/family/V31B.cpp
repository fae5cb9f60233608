// The V31B function set and the PXI-V31B record.
#include <algorithm>
#include <climits>
#include <cmath>

#include "data/V31A.h"
#include "data/V31B.h"
#include "data/deviceInfo.h"
#include "data/sharedBlocks.h"
#include "family/V31AFunctions.h"
#include "family/digits.h"
#include "family/familyTables.h"
#include "family/loadTime.h"
#include "family/namedPositions.h"
#include "family/records.h"
#include "family/tableSlots.h"
#include "family/v31xRecord.h"
#include "family/v31xSlots.h"

namespace nQXDMMCAPS000::family {
namespace {

namespace d = data::v31b;

using tTables = tFamilyTables<d::kRowCount, d::kPlanes, d::kRanges, d::kThirds, d::kConfigCount>;

// The rows are expanded while compiling, and kT, built from them, is what settle searches at run
// time. Only V31B lines go in here, whereas the configurations below also draw on the V31A's.
constexpr auto kRows = build::expandRows<d::kRowCount>(d::kRowLines);
constexpr auto kConfigs = build::expandConfigs<d::kConfigCount>(d::kConfigLines, data::v31a::kConfigs);
constexpr tVocabulary kVocabulary{{}, data::v31a::kV31xModeNames, {}, d::kRangeNames, {}, d::kThirdNames};
constexpr tTables kT = buildFamily<d::kRowCount, d::kPlanes, d::kRanges, d::kThirds, d::kConfigCount>(
    data::tFamily::kV31B, kRows, kVocabulary, build::buildSharedPositions<d::kRowCount>(d::kSharedLines, d::kSelfPairs),
    kConfigs, d::kModeConfigIndexes, d::kModeConfigIndexes142, -1);
constexpr auto kAC = buildACTable<d::kRowCount>(d::kACIndexRuns, data::v31a::kACCount);

// Checked while compiling, so a row, name or configuration that these checks find out of step with
// the data blocks stops the build.
static_assert(blocksAgree(kT, d::kRangeConstants, d::kImpedanceConstants, d::kCalConfigConstants));
static_assert(rowNamesAgreeWithBlocks(kT, d::kRangeConstants, d::kImpedanceConstants));
static_assert(configurationsMeasureRows(kT));
// The V31B measures the V31A's self-calibration configurations under ids one lower.
constexpr bool selfCalIdsFollowV31A() {
  // Compares position by position: an id n in the V31A list must stand here as n - 1. Only the
  // flag 0 lists are compared. Reading past the end of the V31A list is not allowed in a constant
  // expression, so a longer V31B list fails to compile too.
  for (size_t i = 0; i < std::size(d::kSelfCalIdsFlag0); ++i)
    if (d::kSelfCalIdsFlag0[i] != data::v31a::kSelfCalIdsFlag0[i] - 1) return false;
  return true;
}
static_assert(selfCalIdsFollowV31A());

// Plain numbers for the functions below, tied to the codes in kT by the static_assert; if those
// codes move, the build stops here.
constexpr uint32_t kAutoRange = 17;
constexpr uint32_t kNoChange = 18;
constexpr uint32_t kAutoRangeOnce = 19;
static_assert(kT.autoRangeCodes.autoRange == kAutoRange && kT.autoRangeCodes.noChange == kNoChange &&
              kT.autoRangeCodes.autoRangeOnce == kAutoRangeOnce);

bool isAutoRange(uint32_t range) { return range == kAutoRange || range == kAutoRangeOnce; }

// ---- resolution

// DC voltage and both resistances resolve one digit more.
double absoluteToDigits(uint32_t function, double range, double resolution) noexcept {
  // The last argument raises the limit from 7 to 8. Range 10 with resolution 1e-6 gives log10(1e7)
  // = 7: function 1 answers 7.5 digits, while function 2 has already reached its limit and answers
  // -1.
  return absoluteToDigitsWith(range, resolution, function == 1 || function == 5 || function == 101);
}
// Goes through the function number, so modes 0, 4 and 5 get the extra digit. A mode without a case
// of its own in iviFunctionOfMode counts as function 1 and gets it as well.
double absoluteToDigitsForMode(uint32_t mode, double range, double resolution) noexcept {
  return absoluteToDigits(iviFunctionOfMode(mode, false), range, resolution);
}
double digitsToAbsolute(uint32_t, double range, double digits) noexcept { return digitsToAbsoluteOf(range, digits); }
double digitsToAbsoluteForMode(uint32_t, double range, double digits) noexcept {
  return digitsToAbsolute(0, range, digits);
}

double getRangeValue(uint32_t mode, uint32_t range) noexcept {
  return build::rangeValueIn(d::kRangeValues, mode, range);
}

double getAutoRangeValue(int32_t function, double value) noexcept {
  // 5e9 is no power of ten, so decadeAbove could not produce it.
  if (value > 1e8) return 5e9;
  // Shrinks the value a little so that one just above a decade through rounding still gets that
  // decade: 10.000000001 falls below 10 and gives 10, not 100.
  double x = value * 0.999999999;
  // Doubling makes these two functions leave a decade at half its value: 5 becomes just under 10
  // and gives 10, while 6 becomes nearly 12 and gives 100.
  if ((function == 1001 || function == 2) && x <= 100) x = 2 * x;
  return decadeAbove(x);
}

// ---- time settings

// clang-format off
constexpr tSettleRow kSettleRows[] = {
    // modes          seconds  ranges
    {{0, 37, 41, 42}, 0.001,   6, 8},
    {{0, 37, 41, 42}, 0.005,   9, 10},
    {{0, 37, 41, 42}, 0.002},
    {{4, 5},          0.001,   9, 10},
    {{4, 5},          0.005,   11, 11},
    {{4, 5},          0.025,   12, 12},
    {{4, 5},          0.1,     13, 13},
    {{4, 5},          0.25,    14, 16},
    {{4, 5},          0.05},
    {{6, 7, 39},      0.0007,  17, 19},
    {{6, 7, 39},      3e-6},
};

// DC voltage on the 100 V range (mode 0, range 9) takes longer apertures.
constexpr tApertureRow kApertureRows[] = {
    // digits aperture  mode, range
    {7.5,     {0.1}},
    {6.5,     {0.1}},
    {5.5,     {0.0016}, 0, 9},
    {5.5,     {0.0005}},
    {4.5,     {5e-5},   0, 9},
    {4.5,     {2e-5}},
    {3.5,     {2e-5}},
};
// clang-format on

// The floor of four AC periods covers every mode up to 8, not only the AC
// modes; kinds 6 and 8 limit the aperture to power-line cycles.
constexpr tTimeSettings kTimeSettings{
    .autoRange = kAutoRange,
    .autoRangeOnce = kAutoRangeOnce,
    .settleRows = kSettleRows,
    .apertureRows = kApertureRows,
    .acFloorModes = {0, 1, 2, 3, 4, 5, 6, 7, 8},
    .kind6Limit = {2, true},
    .kind8Limit = {4, true},
    .kind8Modes = {0, 4, 5, 6, 9, 37, 38, 39},
};

int32_t clampedCeiling(double x) {
  // Converting a double outside the int32_t range is undefined, so both ends are cut off before
  // the cast. The comparisons are negated so that a NaN, which fails both, ends here as INT32_MIN.
  if (!(x > INT32_MIN)) return INT32_MIN;
  if (!(x < INT32_MAX)) return INT32_MAX;
  return static_cast<int32_t>(std::ceil(x));
}

// A long measure time on the DC modes is split into averages of 6 power-line
// cycles when kind 3 asks for it; `time` then becomes the length of one.
int32_t getNumberOfAverages(uint32_t mode, uint32_t, uint32_t, int32_t kind, int32_t requested, double* time,
                            double digits, double powerLineFrequency, double aperture) noexcept {
  // With an aperture of -1 the digits alone decide; the requested count is ignored and the time
  // stays as it was.
  if (aperture == -1) return digitsAre(digits, 7.5) ? 4 : 1;
  if (inList(mode, {0, 4, 5, 6, 9})) {
    const double v = time != nullptr ? *time : -1;
    const double w = 6 / powerLineFrequency;
    if (w < v) {
      if (requested != -1) return requested;
      if (kind != 3) return 1;
      // Rounds up, so the averages together last at least the time asked for. At 50 Hz one average
      // is 6 / 50 = 0.12 s; a time of 0.5 s gives 4.17, hence 5 averages, and *time becomes 0.12.
      const int32_t n = clampedCeiling(v / w);
      if (time != nullptr) *time = w;
      return n;
    }
    return requested != -1 ? requested : 1;
  }
  // These modes take a requested count but never split the time. A mode in neither list, such as
  // 10 or 11, gets one average whatever was requested.
  if (inList(mode, {1, 2, 3, 7, 8}) && requested != -1) return requested;
  return 1;
}

// Besides the AC-current modes, modes 1, 2 and 7 never calibrate the ADC.
constexpr tModeSet kUncalibratedModes{1, 2, 7, 10, 11};

int32_t getDigitsCode(uint32_t mode, double requested, double digits) noexcept {
  if (mode >= 10 && mode <= 12) return 1;
  // The 0.005 s limit and the two digit values match the test for a long measurement in the
  // seconds version of settle; change them together if the two are to stay in step.
  if (requested == -1) return digitsAre(digits, 7.5) || digitsAre(digits, 6.5) ? 2 : 1;
  return requested > 0.005 ? 2 : 1;
}

// ---- settling between two triples, in seconds or in device-clock ticks

// Modes 37 to 42 carry the V31A flags.
using v31aSet::afterSettleFlags;
using v31aSet::keepsFrontEnd;

bool currentMode(uint32_t mode) { return inList(mode, {6, 7, 8, 39}); }

// Both callers fill this by position, and the first six fields share one type, so a changed order
// would still compile and mix up the new and previous triples.
struct tTransition {
  uint32_t newMode, newRange, newThird, previousMode, previousRange, previousThird;
  // Read by the seconds version only; at -1 the resolution decides whether the measurement counts
  // as long.
  double measureTime;
  double resolution;
  // Read by the ticks version only, where 1 or more counts as a long measurement.
  int32_t interleaveCount;
  int32_t ohmsOffset;
};

// The ticks version reports a missing row as 0 without a trace.
template <bool kTicks>
double settle(const tTransition& a) {
  // Each pair gives one duration in both units at 28.8 million ticks per second: 0.004 s is 115200
  // ticks. A new pair must keep that ratio or the two versions drift apart.
  auto at = [](double seconds, double ticks) { return kTicks ? ticks : seconds; };
  const double kSwitch = at(0.004, 115200);
  const double kSameMode = at(0.0007, 20160);
  const double kCurrentSwitch = at(0.007, 201600);
  // Auto range is settled by the modes alone, before any row is looked up. A previous auto range
  // followed by no-change skips this branch and is handled by the no-change test below.
  if (isAutoRange(a.newRange) || (isAutoRange(a.previousRange) && a.newRange != kNoChange)) {
    if (currentMode(a.newMode)) return kCurrentSwitch;
    return a.newMode == a.previousMode ? kSameMode : kSwitch;
  }
  double f = at(0.000133333, 3840);
  const double kSlow = at(0.000284444, 8192);
  if (inList(a.newMode, {1, 2, 3, 7, 8, 10, 11}) || inList(a.previousMode, {1, 2, 3, 7, 8, 10, 11})) f = kSlow;
  if (!(a.newMode >= 10 && a.newMode <= 12)) {
    const bool longMeasurement =
        kTicks ? a.interleaveCount >= 1
               : a.measureTime > 0.005 ||
                     (a.measureTime == -1 && (digitsAre(a.resolution, 7.5) || digitsAre(a.resolution, 6.5)));
    if (longMeasurement) f = kSlow;
  }
  // From here on the order matters: this replaces whatever the mode and length tests chose, and
  // afterSettleFlags then works on the result.
  if (a.ohmsOffset == 1) f = at(0.0007, 20160);
  f = afterSettleFlags(f, at(0.0004, 11520), a.newMode, a.previousMode);
  if (a.newRange == kNoChange) return a.newMode == a.previousMode ? f : kSwitch;
  // The previous range is not known here, so there are no two rows to compare and the modes must
  // decide.
  if (a.previousRange == kNoChange) return keepsFrontEnd(a.newMode, a.previousMode) ? kSameMode : kSwitch;
  const int32_t newRow = kT.rowOf(a.newMode, a.newRange, a.newThird);
  const int32_t previousRow = kT.rowOf(a.previousMode, a.previousRange, a.previousThird);
  // The seconds version falls back to fixed times, longest for the current modes on range 3 with
  // 14 ms, and 4 ms where no case fits.
  if (newRow < 0 || previousRow < 0) {
    if (kTicks) return 0;
    if (currentMode(a.newMode)) {
      if (inList(a.newRange, {1, 2, 5, 6})) return 0.009;
      if (a.newRange == 4) return 0.01;
      if (a.newRange == 3) return 0.014;
    }
    return 0.004;
  }
  const tRowWords& n = kT.words[newRow];
  const tRowWords& p = kT.words[previousRow];
  // The more the row words differ, the longer the wait: a different first word costs 4 ms, a
  // different second word alone 0.7 ms, and equal words leave the base time f.
  double result = f;
  if (n.first != p.first) {
    result = kSwitch;
  } else if (n.second != p.second) {
    result = kSameMode;
  }
  // Works in one direction only. In the current modes, going from range 3 to range 7 takes 7 ms
  // whatever the row words say, while going from 7 back to 3 keeps the result found above.
  const auto lowCurrent = [](uint32_t range) { return range == 7 || range == 8; };
  if (currentMode(a.newMode) && currentMode(a.previousMode) && lowCurrent(a.newRange) && !lowCurrent(a.previousRange))
    return kCurrentSwitch;
  return result;
}

double getSettleTime(uint32_t newMode, uint32_t newRange, uint32_t newThird, uint32_t previousMode,
                     uint32_t previousRange, uint32_t previousThird, double measureTime, double resolution, int32_t,
                     int32_t interleaveCount, int32_t ohmsOffset) noexcept {
  return settle<false>({newMode, newRange, newThird, previousMode, previousRange, previousThird, measureTime,
                        resolution, interleaveCount, ohmsOffset});
}

// Takes ohmsOffset before interleaveCount, the reverse of getSettleTime, although both fill the
// same struct. The -1 values stand for the time and resolution, which the ticks version does not
// read.
uint32_t getTimingInfo(uint32_t newMode, uint32_t newRange, uint32_t newThird, uint32_t previousMode,
                       uint32_t previousRange, uint32_t previousThird, int32_t, int32_t, int32_t ohmsOffset,
                       int32_t interleaveCount) noexcept {
  return static_cast<uint32_t>(settle<true>(
      {newMode, newRange, newThird, previousMode, previousRange, previousThird, -1, -1, interleaveCount, ohmsOffset}));
}

// ---- data the record points to

constexpr tDMMCapsSelfCalPlan kPlan =
    makeSelfCalPlan(d::kPlanDCVoltage, d::kPlanDCCurrent, d::kPlanDiode, d::kPlanACVoltage, d::kPlanACVoltageDCCoupled,
                    d::kPlanACCurrent, d::kPlanResistance2Wire, d::kPlanResistance4Wire);
static_assert(planTriplesAreRows(kT, kPlan));

constinit tDMMCapsDoubleConstants gDoubleConstants = makeDoubleConstants(0, d::kDoubleConstants);
constinit tDMMCapsDeviceInfo gInfo = data::deviceInfoOf(data::kPXIV31B);

struct tModel : tV31xModel<kT, kAC, gV31BSelfCalTiming, &getRangeValue, &getSettleTime> {
  static constexpr const auto& kDefaultRanges = d::kDefaultRanges;
  static constexpr uint32_t kDefaultRangeModeLimit = d::kDefaultRangeModeLimit;
  static constexpr const auto& kExtraTableA = d::kExtraTableA;
  static constexpr const auto& kExtraTableB = d::kExtraTableB;
  static constexpr const auto& kCalConfigConstants = d::kCalConfigConstants;
  static constexpr const auto& kRangeConstants = d::kRangeConstants;
  static constexpr const auto& kEepromAddressTable = d::kEepromAddressTable;
  static constexpr const auto& kDoubleConstants2 = d::kDoubleConstants2;
  static constexpr const auto& kImpedanceConstants = d::kImpedanceConstants;
  static constexpr const auto& kDimensions = d::kDimensions;
  // The qualifier is needed: inside the struct the bare name would mean the member being declared,
  // which would then refer to itself.
  static constexpr const tTimeSettings& kTimeSettings = family::kTimeSettings;
};

// The V31B answers resolutions, auto range, averaging and digits with its own
// function set, ADC calibration and auto zero with the V31A's over its own
// modes and ranges.
constexpr tDMMCaps makeV31BRecord() {
  // The shared record must come first, since it sets the whole struct; the lines after it replace
  // single slots.
  tDMMCaps record = makeV31xRecord<tModel>(&gInfo, &gDoubleConstants, &kPlan, &family::getTimingInfo);
  record.absoluteToDigits = &family::absoluteToDigits;
  record.absoluteToDigitsForMode = &family::absoluteToDigitsForMode;
  record.digitsToAbsolute = &family::digitsToAbsolute;
  record.digitsToAbsoluteForMode = &family::digitsToAbsoluteForMode;
  record.getAutoRangeValue = &family::getAutoRangeValue;
  record.getNumberOfAverages = &family::getNumberOfAverages;
  record.getADCCalibration = &v31aSet::getADCCalibration<kUncalibratedModes>;
  record.getAutoZero = &v31aSet::getAutoZero<12, 17>;
  record.getDigitsCode = &family::getDigitsCode;
  return record;
}

}  // namespace

// Defined outside the unnamed namespace and after tModel, which takes it as a template argument
// and so needs only its identity there, not its contents.
constinit tSelfCalTimingTable gV31BSelfCalTiming =
    buildSelfCalTiming(d::kSelfCalIdsFlag0, d::kSelfCalIdsFlag1, data::kClockHz, kSelfCalFirstTicksV31B);

// Built while compiling, so code that runs during static initialisation already finds it complete.
// It is not const and stays writable.
constinit tDMMCaps gPXIV31BCaps = makeV31BRecord();

}  // namespace nQXDMMCAPS000::family
