// The V22A function set and the PCI-V22A, PCIe-V22A, PXI-V22A and USB-V22A
// records. USB-V22A has its own front-end words and bytes, which slots 5 and
// 13 read, so those two slots are instantiated once per variant.
#include <algorithm>
#include <array>
#include <cmath>

#include "data/USBV22A.h"
#include "data/V22A.h"
#include "data/deviceInfo.h"
#include "data/sharedBlocks.h"
#include "family/digits.h"
#include "family/familyTables.h"
#include "family/loadTime.h"
#include "family/namedPositions.h"
#include "family/records.h"
#include "family/tableSlots.h"

namespace nQXDMMCAPS000::family {
namespace {

namespace d = data::v22a;
namespace u = data::usbv22a;

using tTables = tFamilyTables<d::kRowCount, d::kPlanes, d::kRanges, d::kThirds, d::kConfigCount>;

constexpr auto kRows = build::expandRows<d::kRowCount>(d::kRowLines);
constexpr auto kConfigs = build::expandConfigs<d::kConfigCount>(d::kConfigLines);
constexpr tVocabulary kVocabulary{{}, d::kModeNames, {}, d::kRangeNames, {}, d::kThirdNames};
constexpr tTables kT = buildFamily<d::kRowCount, d::kPlanes, d::kRanges, d::kThirds, d::kConfigCount>(
    data::tFamily::kV22A, kRows, kVocabulary, build::buildSharedPositions<d::kRowCount>(d::kSharedLines, {}), kConfigs,
    d::kModeConfigIndexes, d::kModeConfigIndexes142, -1);

// Evaluated at compile time, so data that disagrees with the built tables stops the build instead
// of ending up in a record.
static_assert(blocksAgree(kT, d::kRangeConstants, d::kImpedanceConstants, d::kCalConfigConstants));
static_assert(rowNamesAgreeWithBlocks(kT, d::kRangeConstants, d::kImpedanceConstants));
// The one V22A configuration is a placeholder outside the planes.
static_assert(configurationsMeasureRows(kT, {"Dummy Line"}));
static_assert(kT.rowOf(kConfigs[0].mode, kConfigs[0].range, kConfigs[0].third) == -1);
// Named as an object of its own because getFrontEndWords and prepareMeasurement take the table as
// a reference template argument, which needs static storage.
constexpr auto kWords = kT.words;
// Replaces only the first word of each row; the second stays the one the other three models use.
// kFirstWords therefore follows the row numbers of kT and needs a value for each of them.
constexpr std::array<tRowWords, d::kRowCount> usbWords() {
  std::array<tRowWords, d::kRowCount> w = kT.words;
  for (size_t r = 0; r < w.size(); ++r) w[r].first = u::kFirstWords[r];
  return w;
}
constexpr auto kUSBWords = usbWords();
constexpr auto kBytes = build::expandFrontEndBytes<d::kRowCount>(d::kFrontEndBytesLines);
constexpr auto kUSBBytes = build::expandFrontEndBytes<d::kRowCount>(u::kFrontEndBytesLines);

constexpr uint32_t kAutoRange = 13;
constexpr uint32_t kAutoRangeOnce = 14;
// Ties both constants to the shared table. defaultMeasureTime writes the same codes out as 13 and
// 14, so a renumbering has to reach it too.
static_assert(kT.autoRangeCodes.autoRange == kAutoRange && kT.autoRangeCodes.autoRangeOnce == kAutoRangeOnce);

// ---- resolution

double absoluteToDigits(uint32_t, double range, double resolution) noexcept {
  return absoluteToDigitsWith(range, resolution, false);
}
double digitsToAbsolute(uint32_t, double range, double digits) noexcept { return digitsToAbsoluteOf(range, digits); }

double getRangeValue(uint32_t mode, uint32_t range) noexcept {
  return build::rangeValueIn(d::kRangeValues, mode, range);
}

double getAutoRangeValue(int32_t function, double value) noexcept {
  // The factor keeps a value on a limit, or a hair above it, from moving up: for function 2 a
  // value of 20 becomes 19.99998, fails the test against 20 and goes on halved as 9.99999.
  double x = value * 0.999999;
  if (function == 2 || function == 1001) {
    if (x > 20) return 100;
    x = x / 2;
  } else if (function == 4 && value > 0.10000001) {
    // Function 4 tests the unscaled value: 0.3 gives 1 and 0.6 gives 10, while 0.1 misses the
    // branch and goes to decadeAbove as 0.0999999.
    return value > 0.50000001 ? 10 : 1;
  }
  return decadeAbove(x);
}

// ---- time settings

constexpr double kTenTicks = 10 / data::kClockHz;

double defaultMeasureTime(uint32_t mode, uint32_t range) {
  switch (mode) {
    case 0:
      return range >= 1 && range <= 5 ? 0.01 : 0.003;
    case 1:
    case 5:
      return range == 13 || range == 14 ? 1.0 : 1.5;
    case 2:
    case 3:
      if (range == 4 || range == 6) return 0.01;
      if (range == 7) return 0.04;
      if (range == 8 || range == 9) return 0.2;
      if (range == 10 || range == 11) return 0.75;
      return 0.011;
    case 4:
      return 0.01;
    case 6:
      return 0.04;
    case 7:
      return kTenTicks;
    default:
      return -1;
  }
}

// The kind selects the question: 0 asks for the measure time, 5 for the aperture, and other kinds
// get -1 whatever is requested. For the two answered kinds a present request is returned
// unchanged.
double getApertureLimits(uint32_t mode, uint32_t range, uint32_t, int32_t, uint32_t kind, double digits,
                         double acMinFrequency, double, double requested) noexcept {
  // Auto range is computed as 5.5 digits whatever the caller passed, so this has to come before
  // the digit tests below.
  if (range == kAutoRange || range == kAutoRangeOnce) digits = 5.5;
  if (kind == 0) return present(requested) ? requested : defaultMeasureTime(mode, range);
  if (kind != 5) return -1;
  if (present(requested)) return requested;
  if (mode == 7) return 0.000333;
  if (mode == 1 || mode == 5) {
    if (digitsAre(digits, 6.5)) return 1.0;
    // The aperture spans ten periods of the lowest frequency but at least 0.1: a minimum of 20
    // gives 10 / 20 = 0.5, while 200 gives 0.05 and is raised to 0.1. Digits other than 6.5 and
    // 5.5 use five periods and a floor of 0.01.
    if (digitsAre(digits, 5.5)) return std::max(10 / acMinFrequency, 0.1);
    return std::max(5 / acMinFrequency, 0.01);
  }
  if (digitsAre(digits, 6.5)) return 0.2;
  if (digitsAre(digits, 5.5)) return 1.0 / 300;
  return 0.000333;
}

int32_t getResolutionCode(uint32_t mode, uint32_t, uint32_t, uint32_t, double digits, double, double) noexcept {
  if (mode == 1 || mode == 5) return 1;
  return digitsAre(digits, 6.5) ? 1 : 0;
}

double getSettleTime(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, double, double, int32_t, int32_t,
                     int32_t) noexcept {
  return 0.005;
}

uint32_t getTimingInfo(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, int32_t, int32_t, int32_t,
                       int32_t) noexcept {
  return 144000;
}

int32_t getNumberOfAverages(uint32_t, uint32_t, uint32_t, int32_t, int32_t requested, double*, double, double,
                            double) noexcept {
  // -1 stands for no request; any other number, 0 included, is passed through.
  return requested != -1 ? requested : 1;
}

int32_t getADCCalibration(uint32_t, int32_t, double, double) noexcept { return 0; }
int32_t getAutoZero(uint32_t, uint32_t, int32_t, int32_t, int32_t, double, double) noexcept { return 0; }
int32_t getDigitsCode(uint32_t, double, double) noexcept { return 1; }

// Reports no AC entry for any row. Either output may be null when the caller wants only the other.
void getRowACIndex(uint32_t, int32_t* acIndex, int32_t* count) noexcept {
  if (acIndex != nullptr) *acIndex = -1;
  if (count != nullptr) *count = 0;
}

// ---- front-end transition

// A row counts as present only when it is a row (0 <= row < 37): an absent new
// row ends the analysis after the set-up; an absent previous row counts as a
// relay change with complemented words and zero bytes.
template <const auto& kRowWords, const auto& kRowBytes>
void prepareMeasurement(tDMMCapsTransition* x) noexcept {
  if (x == nullptr) return;
  x->settleSeconds = kTenTicks;
  x->newRow = kT.rowOf(x->newMode, x->newRange, x->newThird);
  x->previousRow = kT.rowOf(x->previousMode, x->previousRange, x->previousThird);
  x->frontEndChanged = 0;
  x->relayChanged = 0;
  x->wordChanged = 0;
  x->constant = 3;
  // On this path the values set above stand: the flags are 0, and frontEndBytes keeps what the
  // caller had in it.
  if (x->newRow < 0) return;

  const std::array<uint8_t, 4>& newBytes = kRowBytes[x->newRow];
  for (size_t i = 0; i < 3; ++i) x->frontEndBytes[i] = newBytes[i];
  const tRowWords newWords = kRowWords[x->newRow];
  std::array<uint8_t, 4> previousBytes{};
  // Complementing the new words makes both word comparisons below differ for certain, so
  // relayChanged and wordChanged come out as 1 after an absent previous row.
  tRowWords previousWords{~newWords.first, ~newWords.second};
  if (x->previousRow >= 0) {
    previousBytes = kRowBytes[x->previousRow];
    previousWords = kRowWords[x->previousRow];
  } else {
    x->relayChanged = 1;
  }

  // A forced transition counts as a relay change even between identical rows, so it settles for
  // 0.005. wordChanged isn't forced and still reports the real comparison.
  if (x->force != 0) {
    x->relayChanged = 1;
    x->frontEndChanged = 1;
  }
  if (newWords.first != previousWords.first) x->relayChanged = 1;
  if (newWords.second != previousWords.second) x->wordChanged = 1;
  // Compares the full bytes, before the low bits of the first are cleared below, so a difference
  // in those bits alone still sets frontEndChanged.
  if (newBytes[0] != previousBytes[0] || newBytes[1] != previousBytes[1] || newBytes[2] != previousBytes[2]) {
    x->frontEndChanged = 1;
    x->settleSeconds = 0.0005;
  }
  // Has to follow the byte comparison: a relay change implies a front-end change, and its 0.005
  // must replace the 0.0005 set there.
  if (x->relayChanged == 1) {
    x->frontEndChanged = 1;
    x->settleSeconds = 0.005;
  } else {
    // Without a relay change the low four bits of the first byte are dropped, so 0xA7 goes out as
    // 0xA0; they reach the caller only together with relayChanged.
    x->frontEndBytes[0] &= ~0xFu;
  }
}

// ---- data the records point to

constexpr tDMMCapsSelfCalPlan kPlan =
    makeSelfCalPlan(d::kPlanDCVoltage, d::kPlanDCCurrent, d::kPlanDiode, d::kPlanACVoltage, d::kPlanACVoltageDCCoupled,
                    d::kPlanACCurrent, d::kPlanResistance2Wire, d::kPlanResistance4Wire);
// The V22A's DC-coupled AC voltage list is all zero triples, no rows.
static_assert(planTriplesAreRows(kT, kPlan, false));

constexpr tDMMCapsDoubleConstants doubleConstants() {
  tDMMCapsDoubleConstants c = makeDoubleConstants(-1, d::kDoubleConstants);
  // The constant's number counts from 1 and the array from 0, hence the -1. The assignment comes
  // last so that it replaces the value makeDoubleConstants put there.
  c.entries[kV22ALoadTimeDoubleConstant - 1] = d::kDoubleConstant14AtLoad;
  return c;
}

constinit tDMMCapsDeviceInfo gPCIInfo = data::deviceInfoOf(data::kPCIV22A);
constinit tDMMCapsDeviceInfo gPCIeInfo = data::deviceInfoOf(data::kPCIeV22A);
constinit tDMMCapsDeviceInfo gPXIInfo = data::deviceInfoOf(data::kPXIV22A);
constinit tDMMCapsDeviceInfo gUSBInfo = data::deviceInfoOf(data::kUSBV22A);

// Builds all four records from the same tables. The usb flag switches the EEPROM address table,
// the primitive class names and the two slots that read front-end words, while info carries the
// identity. The designated initialisers must stay in the member order of tDMMCaps.
constexpr tDMMCaps makeRecord(tDMMCapsDeviceInfo* info, bool usb) {
  return {
      .constantsA = &data::kConstantsAV22A,
      .constantsB = data::kConstantsBV22A.data(),
      .calConfigConstants = d::kCalConfigConstants.data(),
      .constantsC = data::kConstantsC.data(),
      .rangeConstants = d::kRangeConstants.data(),
      .deviceInfo = info,
      .doubleConstants = &gV22ADoubleConstants,
      .constantsD = data::kConstantsDOthers.data(),
      .eepromAddressTable = usb ? u::kEepromAddressTable.data() : d::kEepromAddressTable.data(),
      .doubleConstants2 = d::kDoubleConstants2.data(),
      .eepromLayout = kT.eepromLayout.data(),
      .impedanceConstants = d::kImpedanceConstants.data(),
      .constantsL = data::kConstantsLV22A.data(),
      .primitiveClassNames = usb ? &u::kPrimitiveClassNames : &d::kPrimitiveClassNames,
      .constantsM = data::kConstantsMV22A.data(),
      .constantsG = data::kConstantsG.data(),
      .constantsH = data::kConstantsH.data(),
      .constantsI = data::kConstantsI.data(),
      .constantsJ = data::kConstantsJ.data(),
      .constantsK = data::kConstantsK.data(),
      .modeConstants = kT.modeConstants.data(),
      .dimensions = d::kDimensions,
      .selfCalPlan = &kPlan,
      .reservedWords = {data::kReservedWord, data::kReservedWord},
      .selfCalConfigCount = 0,
      .getRowIndex = &getRowIndex<kT>,
      .getRowSettings = &getRowSettings<kT>,
      .getSharedConstantPosition = &getSharedConstantPosition<kT>,
      .getRowACIndex = &getRowACIndex,
      .getFrontEndWords =
          usb ? &getFrontEndWords<kUSBWords, d::kDimensions[1]> : &getFrontEndWords<kWords, d::kDimensions[1]>,
      .getModeConstantPosition = &getModeConstantPosition<kT>,
      .getConstantE = &getConstantE,
      .getConstantF = &getConstantF,
      .getLayoutPosition = &getLayoutPosition<kT>,
      .getApertureLimits = &getApertureLimits,
      .getResolutionCode = &getResolutionCode,
      .getSettleTime = &getSettleTime,
      .prepareMeasurement = usb ? &prepareMeasurement<kUSBWords, kUSBBytes> : &prepareMeasurement<kWords, kBytes>,
      .getCalConfigSettings = &getCalConfigSettings<kT>,
      .findCalConfigByName = &findCalConfigByName<kT>,
      .getCalConfigName = &getCalConfigName<kT>,
      .getRowNames = &getRowNames<kT>,
      .getMRZNames = &getMRZNames<kT, d::kDefaultRanges, d::kDefaultRangeModeLimit>,
      .getSelfCalTiming = &noSelfCalTiming,
      .absoluteToDigits = &absoluteToDigits,
      .absoluteToDigitsForMode = &absoluteToDigits,
      .digitsToAbsolute = &digitsToAbsolute,
      .digitsToAbsoluteForMode = &digitsToAbsolute,
      .getRangeValue = &getRangeValue,
      .getAutoRangeValue = &getAutoRangeValue,
      .getNumberOfAverages = &getNumberOfAverages,
      .getADCCalibration = &getADCCalibration,
      .getAutoZero = &getAutoZero,
      .getDigitsCode = &getDigitsCode,
      .getRowFlagA = &noRowLCWord,
      .getDefaultLCModel = &noRowLCWord,
      .getRowValueC = &noRowLCValue,
      .getRowWordD = &noRowLCWord,
      .getRowWordE = &noRowLCWord,
      .usesCableCompensation = &noRowLCWord,
      .getRowWordF = &noRowLCWord,
      .getExtraTableA = &noExtraTable,
      .getExtraTableB = &noExtraTable,
      .getTimingInfo = &getTimingInfo,
      .cableCompOpenCodes = {-1, -1, -1},
      .cableCompShortCodes = {-1, -1, -1},
  };
}

}  // namespace

// The four records point to this one writable object, so a change to it shows in each of them.
// constinit makes the compiler reject an initialiser that would have to run at start-up.
constinit tDMMCapsDoubleConstants gV22ADoubleConstants = doubleConstants();

constinit tDMMCaps gPCIV22ACaps = makeRecord(&gPCIInfo, false);
constinit tDMMCaps gPCIeV22ACaps = makeRecord(&gPCIeInfo, false);
constinit tDMMCaps gPXIV22ACaps = makeRecord(&gPXIInfo, false);
constinit tDMMCaps gUSBV22ACaps = makeRecord(&gUSBInfo, true);

}  // namespace nQXDMMCAPS000::family
