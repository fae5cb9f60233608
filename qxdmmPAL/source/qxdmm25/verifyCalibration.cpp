/*
 * Checks the calibration constants stored in the EEPROM for plausibility and lists them with a
 * status for each. The entry point reserves the EEPROM, reads and checks the linearization
 * coefficients, then walks the calibration modes, where checkMode sends the constants to the check
 * that fits the mode. Each mode and the polynomial have a status of their own, so one bad constant
 * does not stop the rest; these are merged into the returned code after the text is written. The
 * reservation must be released on the way out.
 */
#include "qxdmm25/verifyCalibration.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "driverCommon/formattedText.h"
#include "driverCommon/qxdmmCodes.h"
#include "driverCommon/qxdmmValues.h"
#include "driverCommon/sessionContext.h"
#include "driverCommon/utility.h"
#include "gel/tQXGEL.h"
#include "qxdmm25/extcal.h"
#include "qxdmmcaps/positions.h"
#include "qxdmmcaps/tDMMCaps.h"
#include "qxrt/unitStatus.h"
#include "qxstd/String.h"

namespace nQXDMM220 {

namespace {

using nQXMDBG100::tStatus2;

// Codes are recorded under the unit name of extcal, and the number given with each one tells the
// places apart.
constexpr qxrt::tUnitStatus setCode{"source/qxdmm25/extcal"};

// ---- linearization

// A coefficient passes when it is finite and centre - halfWidth <= c <=
// centre + halfWidth.
struct tCoefficientBand {
  int32_t first;  // coefficient indexes first..last, lowest power first
  int32_t last;
  double centre;
  double halfWidth;
};
// clang-format off
constexpr tCoefficientBand kCoefficientBands[] = {
    {0, 0, 0.0, 0.0002},
    {1, 1, -1.0, 0.1},
    {2, 2, 0.0, 2.5e-05},
    {3, 3, 0.0, 5e-05},
    {4, 15, 0.0, 0.1},
};
// clang-format on
constexpr int32_t kCoefficientCount = 16;

// The bands cover indexes 0 to 15 without a gap; an index beyond them fails. For example,
// coefficient 1 may run from -1.1 to -0.9, so -0.95 passes, while 3e-05 for coefficient 2 fails
// against its 2.5e-05.
bool insideBand(int32_t index, double c) noexcept {
  for (const tCoefficientBand& band : kCoefficientBands) {
    if (index < band.first || index > band.last) continue;
    return std::isfinite(c) && band.centre - band.halfWidth <= c && c <= band.centre + band.halfWidth;
  }
  return false;
}

// ---- gains and offsets

constexpr ViInt32 kFunctionDCVolts = 1;
constexpr ViInt32 kFunctionACVolts = 2;
constexpr ViInt32 kFunctionDCCurrent = 3;
constexpr ViInt32 kFunctionACCurrent = 4;

// DC volts: ranges up to this are their own divisor, larger ones 1000.
constexpr double kDCVoltsLargestOwnDivisor = 101.0;
constexpr double kDCVoltsHighDivisor = 1000.0;
// DC current: above the first bound the divisor is 10, above the second the
// range, below it twice the range.
constexpr double kDCCurrentHighBound = 1.0001;
constexpr double kDCCurrentHighDivisor = 10.0;
constexpr double kDCCurrentLowBound = 0.101;
// 2 |gain / divisor| - 1 at or above this fails.
constexpr double kDCGainLimit = 0.17;

// AC volts: the nominal gain is the range up to this; AC current: the range
// up to the bound, else the high nominal.
constexpr double kACVoltsLargestNominal = 200.0;
constexpr double kACCurrentBound = 0.501;
constexpr double kACCurrentHighNominal = 5.0;
constexpr double kACGainTolerance = 0.17;

// Inclusive, and the same for each function and range.
constexpr double kOffsetLimit = 0.45;

// Resistance: the nominal gain is 1 / f, f by range; the reference
// resistance a range needs at least.
constexpr double kResistanceHighRangeBound = 1e7;
constexpr double kResistanceHighRangeFactor = 11100000.000000002;
constexpr double kResistanceOwnFactorFrom = 990000.0;
constexpr double kResistanceGainTolerance = 0.2;
constexpr double kReferenceRangeBound = 10100000.0;
constexpr double kLeastReferenceHighRanges = 8000000.0;
constexpr double kLeastReferenceOtherRanges = 1000000000.0;

// The device-temperature mode's constants are fixed.
constexpr float kTemperatureGain = 50.0f;
constexpr float kTemperatureOffset = -50.0f;

}  // namespace

// Stops at the first coefficient outside its band. Coefficients past the sixteenth are ignored,
// and a null pointer or a count below 1 leaves the status unchanged.
void checkLinearizationCoefficients(int32_t count, const float* coefficients, tStatus2& status) noexcept {
  if (status.isFatal() || count < 1 || coefficients == nullptr) return;
  const int32_t checked = std::min(count, kCoefficientCount);
  for (int32_t i = 0; i < checked; ++i) {
    if (!insideBand(i, coefficients[i])) return setCode(status, kLinearizationOutOfBounds, 620);
  }
}

// The gain's sign does not matter, since the magnitude of its ratio to the divisor is tested. In
// DC volts at range 10, a gain of 5 gives 2 * 0.5 - 1 = 0 and passes, while 6 gives 0.2 and fails.
// At range 300 the divisor is 1000, so gains below 585 in magnitude pass.
void checkDCGain(ViInt32 function, tStatus2& status, double range, double gain) noexcept {
  if (status.isFatal()) return;
  if (std::isnan(gain)) setCode(status, kVerifyOutOfBounds, 640);
  double divisor = 0.0;
  if (function == kFunctionDCVolts) {
    divisor = range <= kDCVoltsLargestOwnDivisor ? range : kDCVoltsHighDivisor;
  } else if (function == kFunctionDCCurrent) {
    // Range 0.1 gives divisor 0.2, range 1 gives 1 and range 3 gives 10. The bounds lie slightly
    // above 0.1 and 1 so that a range stored with a small rounding error still falls on the
    // intended side.
    divisor = range > kDCCurrentHighBound ? kDCCurrentHighDivisor : range > kDCCurrentLowBound ? range : 2 * range;
  } else {
    return setCode(status, kInternalDriverError, 648);
  }
  // The band is one-sided (a nominal ratio may lie well below one half), but
  // a gain of 0 is a cleared constant, never a calibrated one.
  if (gain == 0.0) return setCode(status, kVerifyOutOfBounds, 652);
  // Written as a negated "less than" so that a NaN ratio fails too; the plain opposite comparison
  // would let it through.
  if (!(2 * std::fabs(gain / divisor) - 1 < kDCGainLimit)) setCode(status, kVerifyOutOfBounds, 653);
}

// Function and range are not used, as one limit serves them all. The negated comparison makes NaN
// and infinity fail.
void checkOffset(ViInt32, tStatus2& status, double, double offset) noexcept {
  if (status.isFatal()) return;
  if (!(std::fabs(offset) <= kOffsetLimit)) setCode(status, kVerifyOffsetTooLarge, 660);
}

// The gain may differ from the nominal by 17 % either way. At 300 V the nominal is capped at 200,
// so about 166 to 234 passes; for AC current, range 0.5 has nominal 0.5 and range 1 has nominal 5.
// The offsets are checked last and do not replace an error the gain has recorded.
void checkACConstants(ViInt32 function, tStatus2& status, double range, double gain, double offset,
                      double offsetRMS) noexcept {
  if (status.isFatal()) return;
  if (std::isnan(gain) || std::isnan(offset) || std::isnan(offsetRMS)) setCode(status, kVerifyOutOfBounds, 670);
  double nominal = 0.0;
  if (function == kFunctionACVolts) {
    nominal = std::min(range, kACVoltsLargestNominal);
  } else if (function == kFunctionACCurrent) {
    nominal = range <= kACCurrentBound ? range : kACCurrentHighNominal;
  } else {
    return setCode(status, kInternalDriverError, 677);
  }
  if (!(std::fabs(gain - nominal) / nominal <= kACGainTolerance)) setCode(status, kVerifyOutOfBounds, 679);
  checkOffset(function, status, range, offset);
  checkOffset(function, status, range, offsetRMS);
}

// Range 100 gives f = 50 and a nominal gain of 0.02, so about 0.016 to 0.024 passes. Range 1e6 is
// its own factor, with nominal 1e-6. Range 1e7 is not above the high bound and still uses itself,
// while 1e8 takes the fixed high factor.
void checkResistanceConstants(ViInt32 function, tStatus2& status, double range, double gain, double offset,
                              double referenceResistance) noexcept {
  if (status.isFatal()) return;
  // Must come before the comparisons below: those are false for NaN and would let it pass.
  if (std::isnan(gain) || std::isnan(offset) || std::isnan(referenceResistance)) {
    setCode(status, kVerifyOutOfBounds, 690);
  }
  const double f = range > kResistanceHighRangeBound ? kResistanceHighRangeFactor
                   : range >= kResistanceOwnFactorFrom ? range
                                                        : 0.5 * range;
  const double nominal = 1.0 / f;
  if (std::fabs(nominal - gain) / nominal > kResistanceGainTolerance) return setCode(status, kVerifyOutOfBounds, 696);
  checkOffset(function, status, range, offset);
  const double reference = std::fabs(referenceResistance);
  // A reference of 0 skips the test, and the sign is ignored. Range 1e8 needs at least 8e6, while
  // range 1e7 and those below need 1e9.
  if (reference > 0.0) {
    const double least = range > kReferenceRangeBound ? kLeastReferenceHighRanges : kLeastReferenceOtherRanges;
    if (reference < least) setCode(status, kReferenceResistanceOutOfBounds, 702);
  }
}

namespace {

constexpr int32_t kPolynomialCoefficientsListed = 4;

// The constants of one calibration mode, read by index from the active area.
struct tModeConstants {
  // NaN marks a constant that no read has filled, so it shows up as such in the listing and cannot
  // be taken for a real value.
  float gain = NAN;
  float offset = NAN;
  float offsetRMS = NAN;
};

// Each constant is a 4-byte float in a table indexed by mode, so mode 3 lies 12 bytes into each of
// the three tables. The address is narrowed to 16 bits, so base, table offset and mode offset
// together must stay below 65536.
void readModeConstants(tQXGEL& engine, const nQXDMMCAPS000::tDMMCaps& caps, uint32_t mode, tModeConstants& c,
                       tStatus2& status) noexcept {
  using namespace nQXDMMCAPS000::addressTablePosition;
  const uint32_t* table = caps.eepromAddressTable;
  const uint32_t base = table[kActiveAreaBase] + 4 * mode;
  engine.getEEPROMF32(static_cast<uint16_t>(base + table[kGainTableOffset]), &c.gain, status);
  engine.getEEPROMF32(static_cast<uint16_t>(base + table[kOffsetTableOffset]), &c.offset, status);
  engine.getEEPROMF32(static_cast<uint16_t>(base + table[kOffsetRMSTableOffset]), &c.offsetRMS, status);
}

// The checks of one mode by its device mode code.
void checkMode(const nQXDMMCAPS000::tDMMCaps& caps, int32_t modeCode, ViInt32 function, double range,
               const tModeConstants& c, tStatus2& status) noexcept {
  using namespace nQXDMMCAPS000::modePosition;
  const int32_t* modes = caps.modeConstants;
  if (modeCode == modes[kModeACCurrent] || modeCode == modes[kModeACVoltageACCouple]) {
    return checkACConstants(function, status, range, c.gain, c.offset, c.offsetRMS);
  }
  if (modeCode == modes[kMode2WireResistance] || modeCode == modes[kMode4WireResistance]) {
    // For resistance modes the third constant is the reference resistance, although it is read
    // from the offsetRMS table.
    return checkResistanceConstants(function, status, range, c.gain, c.offset, c.offsetRMS);
  }
  if (modeCode == modes[kModeTempSensor]) {
    // Exact comparison works because 50 and -50 have exact float values; NaN compares unequal and
    // fails.
    if (c.gain != kTemperatureGain || c.offset != kTemperatureOffset) setCode(status, kVerifyOutOfBounds, 740);
    return;
  }
  // The modes not matched above are checked as DC; a function other than DC volts or DC current
  // records kInternalDriverError here.
  checkDCGain(function, status, range, c.gain);
  checkOffset(function, status, range, c.offset);
}

}  // namespace

}  // namespace nQXDMM220

using namespace nQXDMM220;

ViStatus qxdmm25_VerifyCalibration(ViSession vi, ViInt32 calibrationType, ViChar* text, ViInt32 bufferSize) {
  if (calibrationType != kVerifyCalibrationConstants) return kInternalDriverError;
  qxdmm::tSessionContext context(vi);
  tQXGEL* engine = context.engine();
  const nQXDMMCAPS000::tDMMCaps* caps = context.capabilities();
  // Tested before the EEPROM is reserved, so this return has nothing to release. Between the
  // reservation and the release there must be no other return.
  if (engine == nullptr || caps == nullptr) return kMissingObject;

  nQXMDBG100::tStatus2 status;
  qxstd::string listing;
  engine->reserveEEPROM(status);

  // The linearization field is one for every selector.
  nQXMDBG100::tStatus2 polynomial;
  constexpr uint32_t kAnySelector = 0xFFFFFFFF;
  const uint32_t address =
      engine->calculateEEPROMAddr(caps->eepromLayout[nQXDMMCAPS000::layoutPosition::kSelfCalArea],
                                  caps->eepromLayout[nQXDMMCAPS000::layoutPosition::kV22ALinearizationField],
                                  kAnySelector, kAnySelector, kAnySelector, polynomial);
  float coefficients[kPolynomialCoefficientsListed] = {NAN, NAN, NAN, NAN};
  engine->getEEPROMF32(static_cast<uint16_t>(address), kPolynomialCoefficientsListed, coefficients, polynomial);
  appendFormatted(listing, "Polynomial: ");
  for (int32_t i = 0; i < kPolynomialCoefficientsListed; ++i) {
    // Nine decimals are enough to recover the stored float exactly.
    appendFormatted(listing, "[%d]:%1.9e, ", i, static_cast<double>(coefficients[i]));
  }
  // All four listed coefficients are checked: the cubic term has its band
  // like the others.
  checkLinearizationCoefficients(kPolynomialCoefficientsListed, coefficients, polynomial);
  appendFormatted(listing, ": Status = 0x%08X\n", static_cast<unsigned>(polynomial.code));

  const int32_t modeCount = caps->deviceInfo->infoWordsG[0];
  for (int32_t m = 0; m < modeCount; ++m) {
    const auto mode = static_cast<uint32_t>(m);
    // Modes that share another mode's constants are skipped, so a shared set is read and listed
    // once, under the mode that is its own position.
    if (caps->getSharedConstantPosition(mode) != mode) continue;
    // A new status for each mode: the checks do nothing on a status that already holds an error,
    // so a common one would silence the modes after the first failure.
    nQXMDBG100::tStatus2 modeStatus;
    int32_t modeCode = 0, rangeCode = 0, third = 0, function = 0;
    double range = 0.0;
    getExtCalModeSettings(caps, mode, modeCode, rangeCode, third, function, range, modeStatus);
    tModeConstants constants;
    readModeConstants(*engine, *caps, mode, constants, modeStatus);
    checkMode(*caps, modeCode, function, range, constants, modeStatus);
    appendFormatted(listing,
                    "Mode[%d] (func=%d, range=%1.1e): gain=%1.6e, offset=%1.6e, offsetRMS=%1.6e : Status = %08X\n", m,
                    function, range, static_cast<double>(constants.gain), static_cast<double>(constants.offset),
                    static_cast<double>(constants.offsetRMS), static_cast<unsigned>(modeStatus.code));
    status.merge(modeStatus);
  }

  // The text is optional; with a null pointer the checks still run and the code is returned.
  if (text != nullptr && bufferSize > 0) {
    std::memset(text, 0, static_cast<size_t>(bufferSize));
    // At most bufferSize - 1 characters are copied over the zeroed buffer, which keeps it
    // terminated: a buffer of 10 gets up to 9 characters, and a longer listing is cut to fit.
    std::memcpy(text, listing.c_str(), std::min(listing.size(), static_cast<size_t>(bufferSize) - 1));
  }
  // A status of its own, so that the release does not depend on how the checks ended.
  nQXMDBG100::tStatus2 released;
  engine->releaseEEPROM(released);
  status.merge(released);
  status.merge(polynomial);
  // Comes after the merges so that a calibration or EEPROM error recorded earlier keeps its place.
  if (listing.failed()) setCode(status, kStatus2MemoryFull, 790);
  return status.code;
}
