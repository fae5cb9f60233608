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

constexpr auto kRows = build::expandRows<d::kRowCount>(d::kRowLines);
constexpr auto kConfigs = build::expandConfigs<d::kConfigCount>(d::kConfigLines, data::v31a::kConfigs);
constexpr tVocabulary kVocabulary{{}, data::v31a::kV31xModeNames, {}, d::kRangeNames, {}, d::kThirdNames};
constexpr tTables kT = buildFamily<d::kRowCount, d::kPlanes, d::kRanges, d::kThirds, d::kConfigCount>(
    data::tFamily::kV31B, kRows, kVocabulary, build::buildSharedPositions<d::kRowCount>(d::kSharedLines, d::kSelfPairs),
    kConfigs, d::kModeConfigIndexes, d::kModeConfigIndexes142, -1);
constexpr auto kAC = buildACTable<d::kRowCount>(d::kACIndexRuns, data::v31a::kACCount);
constexpr auto kWords = kT.words;

static_assert(blocksAgree(kT, d::kRangeConstants, d::kImpedanceConstants, d::kCalConfigConstants));
static_assert(rowNamesAgreeWithBlocks(kT, d::kRangeConstants, d::kImpedanceConstants));
static_assert(configurationsMeasureRows(kT));
// The V31B measures the V31A's self-calibration configurations under ids one lower.
constexpr bool selfCalIdsFollowV31A() {
  for (size_t i = 0; i < std::size(d::kSelfCalIdsFlag0); ++i)
    if (d::kSelfCalIdsFlag0[i] != data::v31a::kSelfCalIdsFlag0[i] - 1) return false;
  return true;
}
static_assert(selfCalIdsFollowV31A());

constexpr uint32_t kAutoRange = 17;
constexpr uint32_t kNoChange = 18;
constexpr uint32_t kAutoRangeOnce = 19;
static_assert(kT.autoRangeCodes.autoRange == kAutoRange && kT.autoRangeCodes.noChange == kNoChange &&
              kT.autoRangeCodes.autoRangeOnce == kAutoRangeOnce);

bool isAutoRange(uint32_t range) { return range == kAutoRange || range == kAutoRangeOnce; }

// ---- resolution

// DC voltage and both resistances resolve one digit more.
double absoluteToDigits(uint32_t function, double range, double resolution) noexcept {
  return absoluteToDigitsWith(range, resolution, function == 1 || function == 5 || function == 101);
}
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
  if (value > 1e8) return 5e9;
  double x = value * 0.999999999;
  if ((function == 1001 || function == 2) && x <= 100) x = 2 * x;
  return decadeAbove(x);
}

// ---- time settings

double defaultSettleTime(uint32_t mode, uint32_t range, double requested) {
  switch (mode) {
    case 0:
    case 37:
    case 41:
    case 42:
      if (range < 6) return 0.002;
      if (range <= 8) return 0.001;
      if (range <= 10) return 0.005;
      return 0.002;
    case 1:
    case 38:
      return 1.0;
    case 2:
      return 3e-6;
    case 4:
    case 5:
      if (range == 9 || range == 10) return 0.001;
      if (range == 11) return 0.005;
      if (range == 12) return 0.025;
      if (range == 13) return 0.1;
      if (range >= 14 && range <= 16) return 0.25;
      return 0.05;
    case 6:
    case 7:
    case 39:
      return range >= 17 && range <= 19 ? 0.0007 : 3e-6;
    case 9:
      return 0.01;
    case 10:
    case 11:
      return 0.5;
    case 12:
      return 1.111111e-6;
    default:
      return requested;
  }
}

double getApertureLimits(uint32_t mode, uint32_t range, uint32_t, int32_t, uint32_t kind, double digits,
                         double acMinFrequency, double powerLineFrequency, double requested) noexcept {
  if (isAutoRange(range)) digits = 5.5;
  if (kind == 1) return 0.0001;
  if (kind > 9) return -1;
  if (kind <= 4) {
    const double t = defaultSettleTime(mode, range, requested);
    const double v = present(requested) ? requested : t;
    if (kind == 2) return v / 2;
    if (kind == 3) return std::min(v, t);
    return v;
  }
  double q = requested;
  if (!present(q)) {
    if (mode == 10 || mode == 11) {
      q = 2 / acMinFrequency * 1.1;
    } else if (mode == 12) {
      q = 0.01;
    } else {
      const bool dcVoltage100V = mode == 0 && range == 9;
      if (digitsAre(digits, 7.5) || digitsAre(digits, 6.5)) {
        q = 0.1;
      } else if (digitsAre(digits, 5.5)) {
        q = dcVoltage100V ? 0.0016 : 0.0005;
      } else if (digitsAre(digits, 4.5)) {
        q = dcVoltage100V ? 5e-5 : 2e-5;
      } else if (digitsAre(digits, 3.5)) {
        q = 2e-5;
      } else {
        q = 0.0005;
      }
      // On the V31B the floor covers every mode up to 8, not only the AC modes.
      if (mode <= 8) q = std::max(4 / acMinFrequency, q);
    }
  }
  if (kind == 7) return q / 2;
  if (kind == 6) return std::min(2 / powerLineFrequency, q);
  if (kind == 8 && inList(mode, {0, 4, 5, 6, 9, 37, 38, 39})) return std::min(4 / powerLineFrequency, q);
  return q;
}

int32_t clampedCeiling(double x) {
  if (!(x > INT32_MIN)) return INT32_MIN;
  if (!(x < INT32_MAX)) return INT32_MAX;
  return static_cast<int32_t>(std::ceil(x));
}

// A long measure time on the DC modes is split into averages of 6 power-line
// cycles when kind 3 asks for it; `time` then becomes the length of one.
int32_t getNumberOfAverages(uint32_t mode, uint32_t, uint32_t, int32_t kind, int32_t requested, double* time,
                            double digits, double powerLineFrequency, double aperture) noexcept {
  if (aperture == -1) return digitsAre(digits, 7.5) ? 4 : 1;
  if (inList(mode, {0, 4, 5, 6, 9})) {
    const double v = time != nullptr ? *time : -1;
    const double w = 6 / powerLineFrequency;
    if (w < v) {
      if (requested != -1) return requested;
      if (kind != 3) return 1;
      const int32_t n = clampedCeiling(v / w);
      if (time != nullptr) *time = w;
      return n;
    }
    return requested != -1 ? requested : 1;
  }
  if (inList(mode, {1, 2, 3, 7, 8}) && requested != -1) return requested;
  return 1;
}

int32_t getADCCalibration(uint32_t mode, int32_t requested, double digits, double aperture) noexcept {
  if (inList(mode, {1, 2, 7, 10, 11})) return 0;
  if (requested != -1) return requested;
  if (aperture == -1 && inList(mode, {0, 4, 5, 6, 9})) return digitsAre(digits, 7.5) || digitsAre(digits, 6.5) ? 1 : 0;
  return 0;
}

int32_t getAutoZero(uint32_t mode, uint32_t range, int32_t requested, int32_t offsetCompensation,
                    int32_t offsetCompensationRequest, double digits, double aperture) noexcept {
  int32_t b = requested;
  if (b == -1) {
    b = 0;
    if (aperture == -1 && inList(mode, {0, 4, 5, 6, 9})) b = digitsAre(digits, 7.5) || digitsAre(digits, 6.5) ? 3 : 1;
  }
  if (mode == 10 || mode == 11) b = 0;
  if ((mode == 4 || mode == 5) && offsetCompensation == 1 &&
      (range < 12 || (offsetCompensationRequest == 1 && range == 12)))
    return 0;
  if (b != 0 && range == 17) return 3;
  return b;
}

int32_t getDigitsCode(uint32_t mode, double requested, double digits) noexcept {
  if (mode >= 10 && mode <= 12) return 1;
  if (requested == -1) return digitsAre(digits, 7.5) || digitsAre(digits, 6.5) ? 2 : 1;
  return requested > 0.005 ? 2 : 1;
}

// ---- settling between two triples, in seconds or in device-clock ticks

// Modes 37 to 42 carry the V31A flags.
using v31aSet::flagged;

bool currentMode(uint32_t mode) { return inList(mode, {6, 7, 8, 39}); }

struct tTransition {
  uint32_t newMode, newRange, newThird, previousMode, previousRange, previousThird;
  double measureTime;
  double resolution;
  int32_t interleaveCount;
  int32_t ohmsOffset;
};

// The ticks version reports a missing row as 0 without a trace.
template <bool kTicks>
double settle(const tTransition& a) {
  auto at = [](double seconds, double ticks) { return kTicks ? ticks : seconds; };
  const double kSwitch = at(0.004, 115200);
  const double kSameMode = at(0.0007, 20160);
  const double kCurrentSwitch = at(0.007, 201600);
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
  if (a.ohmsOffset == 1) f = at(0.0007, 20160);
  const double kFlagged = at(0.0004, 11520);
  if (flagged(a.newMode)) {
    f = kFlagged;
  } else if (flagged(a.previousMode) && f < kFlagged) {
    f = kFlagged;
  }
  if (a.newRange == kNoChange) return a.newMode == a.previousMode ? f : kSwitch;
  if (a.previousRange == kNoChange) {
    const bool newCurrent = a.newMode >= 6 && a.newMode <= 8;
    const bool previousCurrent = a.previousMode >= 6 && a.previousMode <= 8;
    return a.newMode == a.previousMode || newCurrent == previousCurrent ? kSameMode : kSwitch;
  }
  const int32_t newRow = kT.rowOf(a.newMode, a.newRange, a.newThird);
  const int32_t previousRow = kT.rowOf(a.previousMode, a.previousRange, a.previousThird);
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
  double result = f;
  if (n.first != p.first) {
    result = kSwitch;
  } else if (n.second != p.second) {
    result = kSameMode;
  }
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

}  // namespace

constinit tSelfCalTimingTable gV31BSelfCalTiming =
    buildSelfCalTiming(d::kSelfCalIdsFlag0, d::kSelfCalIdsFlag1, data::kClockHz, kSelfCalFirstTicksV31B);

namespace {

struct tModel {
  static constexpr const auto& kTables = kT;
  static constexpr const auto& kACTable = kAC;
  static constexpr const auto& kWords = family::kWords;
  static constexpr uint32_t kPlaneWidth = d::kDimensions[1];
  static constexpr const auto& kDefaultRanges = d::kDefaultRanges;
  static constexpr uint32_t kDefaultRangeModeLimit = d::kDefaultRangeModeLimit;
  static constexpr const auto& kSelfCalTiming = gV31BSelfCalTiming;
  static constexpr const auto& kExtraTableA = d::kExtraTableA;
  static constexpr const auto& kExtraTableB = d::kExtraTableB;
  static constexpr const auto& kCalConfigConstants = d::kCalConfigConstants;
  static constexpr const auto& kRangeConstants = d::kRangeConstants;
  static constexpr const auto& kEepromAddressTable = d::kEepromAddressTable;
  static constexpr const auto& kDoubleConstants2 = d::kDoubleConstants2;
  static constexpr const auto& kImpedanceConstants = d::kImpedanceConstants;
  static constexpr const auto& kDimensions = d::kDimensions;
  static constexpr bool kLC = false;
  static constexpr tGetRangeValue getRangeValue = &family::getRangeValue;
  static constexpr tGetSettleTime getSettleTime = &family::getSettleTime;
};

// The V31B answers apertures, resolutions, auto range, averaging, ADC
// calibration, auto zero and digits with its own function set.
constexpr tDMMCaps makeV31BRecord() {
  tDMMCaps record = makeV31xRecord<tModel>(&gInfo, &gDoubleConstants, &kPlan, &family::getTimingInfo);
  record.getApertureLimits = &family::getApertureLimits;
  record.absoluteToDigits = &family::absoluteToDigits;
  record.absoluteToDigitsForMode = &family::absoluteToDigitsForMode;
  record.digitsToAbsolute = &family::digitsToAbsolute;
  record.digitsToAbsoluteForMode = &family::digitsToAbsoluteForMode;
  record.getAutoRangeValue = &family::getAutoRangeValue;
  record.getNumberOfAverages = &family::getNumberOfAverages;
  record.getADCCalibration = &family::getADCCalibration;
  record.getAutoZero = &family::getAutoZero;
  record.getDigitsCode = &family::getDigitsCode;
  return record;
}

}  // namespace

constinit tDMMCaps gPXIV31BCaps = makeV31BRecord();

}  // namespace nQXDMMCAPS000::family
