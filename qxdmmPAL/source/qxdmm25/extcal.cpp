// The external-calibration entry points of the V22A and its engineering
// exports: the linearization adjustment with its measurement and the
// resistance references, the restore, the user text, the queries and the
// reads of the open external calibration's image.
#include "qxdmm25/extcal.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

#include "driverCommon/calibrationRecord.h"
#include "driverCommon/calibrationRecordAccess.h"
#include "driverCommon/qxdmmAttributes.h"
#include "driverCommon/qxdmmCodes.h"
#include "driverCommon/qxdmmSublibFuncs.h"
#include "driverCommon/qxdmmValues.h"
#include "driverCommon/sessionContext.h"
#include "driverCommon/sessionStateMachine.h"
#include "driverCommon/tIVIStatusWrapper.h"
#include "driverCommon/utility.h"
#include "gel/tQXGEL.h"
#include "log/tCalibrationReport.h"
#include "log/tCalibrationReportScope.h"
#include "math/tPolyFit.h"
#include "qxdmm25/verifyCalibration.h"
#include "qxdmmcaps/positions.h"
#include "qxdmmcaps/tDMMCaps.h"
#include "qxivi/engine.h"
#include "qxrt/memory.h"
#include "qxrt/unitStatus.h"

namespace nQXDMM220 {

namespace {

using nQXDMMCAPS000::tDMMCaps;
using nQXMDBG100::tStatus2;
namespace layout = nQXDMMCAPS000::layoutPosition;

constexpr qxrt::tUnitStatus setCode{"source/qxdmm25/extcal"};

// ---- the session's objects

// QXDMM_ATTR_EXTCAL_VALID, false when it cannot be read; its read's code.
ViStatus readExtCalOpen(ViSession vi, bool& open) noexcept {
  ViBoolean value = VI_FALSE;
  const ViStatus read = Ivi_GetAttributeViBoolean(vi, "", QXDMM_ATTR_EXTCAL_VALID, 0, &value);
  open = read >= 0 && value != VI_FALSE;
  return read;
}

uint32_t area(const tDMMCaps& caps, uint32_t position) noexcept { return caps.eepromLayout[position]; }

// The EEPROM address of a field of the active area.
uint32_t activeFieldAddress(tQXGEL& engine, const tDMMCaps& caps, uint32_t field, uint32_t i, uint32_t j, uint32_t k,
                            tStatus2& status) noexcept {
  return engine.calculateEEPROMAddr(area(caps, layout::kSelfCalArea), area(caps, field), i, j, k, status);
}

// ---- the image of the open external calibration: one area of areaSize
// bytes in the EEPROM's little-endian order, an address taken as its offset
// from the base of the area it lies in.

// The image offset of `length` bytes at `address`; false when they do not
// lie inside one area.
bool imageOffset(const tDMMCaps& caps, uint32_t address, uint32_t length, uint32_t& offset) noexcept {
  using namespace nQXDMMCAPS000::addressTablePosition;
  const uint32_t size = caps.eepromAddressTable[kAreaLength];
  for (const uint32_t base : {caps.eepromAddressTable[kActiveAreaBase], caps.eepromAddressTable[kStoredAreaBase]}) {
    if (address >= base && uint64_t{address} - base + length <= size) {
      offset = address - base;
      return true;
    }
  }
  return false;
}

// The image's bytes for an access, or null with the code recorded.
uint8_t* imageBytes(ViSession vi, const tDMMCaps& caps, uint32_t address, uint32_t length, tStatus2& status,
                    int32_t line) noexcept {
  if (status.isFatal()) return nullptr;
  uint8_t* image = getChangedMapImage(vi);
  if (image == nullptr) {
    setCode(status, kMissingObject, line);
    return nullptr;
  }
  uint32_t offset = 0;
  if (!imageOffset(caps, address, length, offset)) {
    setCode(status, kInternalDriverError, line + 1);
    return nullptr;
  }
  return image + offset;
}

void writeImageU8(ViSession vi, const tDMMCaps& caps, uint32_t address, uint8_t value, tStatus2& status) noexcept {
  if (uint8_t* at = imageBytes(vi, caps, address, 1, status, 120)) *at = value;
}

void writeImageWord(ViSession vi, const tDMMCaps& caps, uint32_t address, uint32_t bits, tStatus2& status) noexcept {
  uint8_t* at = imageBytes(vi, caps, address, 4, status, 124);
  if (at == nullptr) return;
  for (int b = 0; b < 4; ++b) at[b] = static_cast<uint8_t>(bits >> (8 * b));
}

// False, the output untouched, when nothing was read.
bool readImageWord(ViSession vi, const tDMMCaps& caps, uint32_t address, uint32_t& bits, tStatus2& status) noexcept {
  const uint8_t* at = imageBytes(vi, caps, address, 4, status, 130);
  if (at == nullptr) return false;
  bits = uint32_t{at[0]} | uint32_t{at[1]} << 8 | uint32_t{at[2]} << 16 | uint32_t{at[3]} << 24;
  return true;
}

void writeImageF32(ViSession vi, const tDMMCaps& caps, uint32_t address, float value, tStatus2& status) noexcept {
  writeImageWord(vi, caps, address, std::bit_cast<uint32_t>(value), status);
}

float readImageF32(ViSession vi, const tDMMCaps& caps, uint32_t address, tStatus2& status) noexcept {
  uint32_t bits = 0;
  return readImageWord(vi, caps, address, bits, status) ? std::bit_cast<float>(bits) : NAN;
}

// ---- the linearization adjustment

// A double as the float the EEPROM keeps: beyond the float range an
// infinity of its sign, which the coefficient checks refuse (a plain
// conversion would be undefined there).
float toStoredFloat(double value) noexcept {
  if (!fitsFloat(value) && std::isfinite(value)) {
    return value > 0 ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
  }
  return static_cast<float>(value);
}

constexpr ViInt32 kFunctionDCVolts = 1;
constexpr double kAdjustedRange = 1.0;
constexpr double kLeastInputResistance = 1e10;
// Eight samples; the first two settle and are not averaged.
constexpr ViInt32 kAdjustmentSamples = 8;
constexpr ViInt32 kSettlingSamples = 2;
constexpr double kAdjustmentAperture = 0.145;
constexpr double kAutomaticSettleTime = -1.0;
// The scaling level of a linearized, gain- and offset-scaled, averaged
// reading without over-range processing.
constexpr ViInt32 kAdjustmentScaling = 4;
constexpr ViInt32 kOperationModeIvi = 0;
constexpr ViInt32 kMaximumTimeAutomatic = -1;
// The reference the tracker receives: the expected value on the nominal
// span, 2 / range x expected.
constexpr double kReferenceSpan = 2.0;

// The tracker's kinds: the linearization points, the resistance references.
constexpr int32_t kLinearizationKind = 5;
constexpr int32_t kLinearizationSubKind = 1;
constexpr int32_t kReferenceKind = 6;
constexpr int32_t kReferenceSubKind = 0;
constexpr int32_t kLinearizationPoints = 11;
constexpr int32_t kFitOrder = 3;
constexpr int32_t kCoefficientCount = 16;

// One measurement of the adjustment, `count` samples, on the driver's own
// entry points; each failure recorded with its step's line ends it.
void measureForAdjustment(ViSession vi, const qxdmmSublibFuncs& driver, tQXGEL& engine, const tDMMCaps& caps,
                          ViInt32 function, ViInt32 count, ViReal64* samples, tCalibrationReport& report,
                          tStatus2& status, double range, double inputResistance, double settleTime,
                          double aperture) noexcept {
  if (status.isFatal()) return;
  setCode(status, driver.abort(vi), 300);
  runSessionAction(vi, &engine, tQXGEL::kControlUnreserve, setCode, status);
  if (status.isFatal()) return;
  setCode(status, driver.resetConfigurationAttributes(vi), 304);
  if (status.isFatal()) return;

  // NaN, also when it cannot be read, means: measure.
  ViReal64 forced = NAN;
  if (Ivi_GetAttributeViReal64(vi, "", QXDMM_ATTR_EXTCAL_FORCE_MEAS, 0, &forced) < 0) forced = NAN;

  auto run = [&](int32_t line, ViStatus code) {
    setCode(status, code, line);
    return status.isNotFatal();
  };
  const bool privateFunction = static_cast<uint32_t>(function) >= caps.deviceInfo->firstCalConfigId;
  if (!run(315, Ivi_SetAttributeViInt32(vi, "", QXDMM_ATTR_OPERATION_MODE, 0, kOperationModeIvi)) ||
      !run(316, Ivi_SetAttributeViReal64(vi, "", QXDMM_ATTR_SETTLE_TIME, 0, settleTime)) ||
      !run(317, Ivi_SetAttributeViInt32(vi, "", QXDMM_ATTR_FUNCTION, 0, function)) ||
      !run(318, Ivi_SetAttributeViInt32(vi, "", QXDMM_ATTR_V22A_SCALING_TYPE, kOptionDontMarkAsSetByUser,
                                        kAdjustmentScaling)) ||
      (!privateFunction && (!run(320, Ivi_SetAttributeViReal64(vi, "", QXDMM_ATTR_RANGE, 0, range)) ||
                            !run(321, Ivi_SetAttributeViReal64(vi, "", QXDMM_ATTR_INPUT_RESISTANCE, 0,
                                                               inputResistance)))) ||
      !run(323, Ivi_SetAttributeViReal64(vi, "", QXDMM_ATTR_APERTURE_TIME, 0, aperture)) ||
      !run(324, Ivi_SetAttributeViInt32(vi, "", QXDMM_ATTR_SAMPLE_COUNT, 0, count)) ||
      !run(325, driver.initiate(vi))) {
    return;
  }

  if (!std::isnan(forced)) {
    for (ViInt32 k = 0; k < count; ++k) samples[k] = forced;
    report.print("ExtCalMeasure = %1.9e\n", forced);
    setCode(status, driver.abort(vi), 332);
    return;
  }
  ViInt32 fetched = 0;
  setCode(status, driver.fetchMultiPoint(vi, kMaximumTimeAutomatic, count, samples, &fetched), 336);
  if (fetched <= 0) {
    report.print("ExtCalMeasure = none\n");
  } else {
    report.print("ExtCalMeasure = %1.9e\n", samples[fetched - 1]);
  }
}

// Scales the gain of (mode, range, input) by (extra + reference) / reference
// in the image and keeps the reference there. A reference that is not a
// positive finite number, or a scaled gain that is no finite float (a
// reference too small for it), leaves the mode its gain and records
// 0xBFFA4209: the image never takes an infinity or NaN.
void tweakGain(ViSession vi, const tDMMCaps& caps, tQXGEL& engine, tCalibrationReport& report, int32_t mode,
               int32_t range, int32_t input, float reference, double extra, tStatus2& status) noexcept {
  if (status.isFatal()) return;
  const auto m = static_cast<uint32_t>(mode);
  const auto r = static_cast<uint32_t>(range);
  const auto i = static_cast<uint32_t>(input);
  const uint32_t gainAddress = activeFieldAddress(engine, caps, layout::kSlopeField, m, r, i, status);
  const uint32_t referenceAddress = activeFieldAddress(engine, caps, layout::kV22AOffsetField, m, r, i, status);
  const float gain = readImageF32(vi, caps, gainAddress, status);
  if (status.isFatal()) return;
  report.print("TweakMode = %d\n", mode);
  report.print("TweakRange = %d\n", range);
  report.print("   initialGain = %1.9e\n", static_cast<double>(gain));
  if (!(std::isfinite(reference) && reference > 0.0f)) return setCode(status, kReferenceResistanceOutOfBounds, 360);
  const double scaled = static_cast<double>(gain) * (extra + reference) / reference;
  if (!fitsFloat(scaled)) return setCode(status, kReferenceResistanceOutOfBounds, 364);
  const auto modified = static_cast<float>(scaled);
  report.print("   modifiedGain = %1.9e\n", static_cast<double>(modified));
  writeImageF32(vi, caps, gainAddress, modified, status);
  writeImageF32(vi, caps, referenceAddress, reference, status);
}

// When the tracker asks for it: the resistance references of the 2- and
// 4-wire 10 MOhm and 1 MOhm ranges applied to the gains of the 1 MOhm and
// 100 kOhm ranges. Every gain is tried; a refused one is recorded.
void adjustResistanceReference(ViSession vi, const tDMMCaps& caps, tQXGEL& engine, iCalibrationTracker& tracker,
                               tCalibrationReport& report, tStatus2& status) noexcept {
  if (status.isFatal()) return;
  const int32_t complete = tracker.isAdjustmentComplete(kReferenceKind, kReferenceSubKind, status, 0.0, 0.0);
  const int32_t needed = tracker.isAdjustmentNeeded(kReferenceKind, kReferenceSubKind, status, 0.0, 0.0);
  if (status.isFatal() || complete != 0 || needed == 0) return;
  tracker.markAdjustmentComplete(kReferenceKind, kReferenceSubKind, status, 0.0, 0.0);

  using namespace nQXDMMCAPS000;
  const int32_t twoWire = caps.modeConstants[modePosition::kMode2WireResistance];
  const int32_t fourWire = caps.modeConstants[modePosition::kMode4WireResistance];
  const int32_t range10M = caps.rangeConstants[rangePosition::kRange10M];
  const int32_t range1M = caps.rangeConstants[rangePosition::kRange1M];
  const int32_t range100k = caps.rangeConstants[rangePosition::kRange100k];
  const int32_t none = caps.impedanceConstants[impedancePosition::kImpedanceNone];
  auto reference = [&](int32_t mode, int32_t range) {
    return readImageF32(vi, caps,
                        activeFieldAddress(engine, caps, layout::kV22AOffsetField, static_cast<uint32_t>(mode),
                                           static_cast<uint32_t>(range), static_cast<uint32_t>(none), status),
                        status);
  };
  const float twoWireReference = reference(twoWire, range10M);
  const float fourWireReference = reference(fourWire, range1M);
  if (status.isFatal()) return;

  struct tTweak {
    int32_t mode;
    int32_t range;
    float reference;
    double extra;
  };
  const tTweak tweaks[] = {
      {twoWire, range1M, twoWireReference, 1000000.0},
      {twoWire, range100k, twoWireReference, 100000.0},
      {fourWire, range100k, fourWireReference, 100000.0},
  };
  tStatus2 tweaked;
  for (const tTweak& t : tweaks) {
    tStatus2 one;
    tweakGain(vi, caps, engine, report, t.mode, t.range, none, t.reference, t.extra, one);
    tweaked.merge(one);
  }
  status.merge(tweaked);
}

// The cubic through the tracker's eleven points as the 16 coefficients of
// the linearization, into the image and the device. Coefficients outside
// their bands, or not finite, are refused before anything is written.
void writeLinearization(ViSession vi, const tDMMCaps& caps, tQXGEL& engine, iCalibrationTracker& tracker,
                        tCalibrationReport& report, double range, double inputResistance, tStatus2& status) noexcept {
  const double* points = nullptr;
  tracker.getPoints(kLinearizationKind, kLinearizationSubKind, &points, status, range, inputResistance);
  if (status.isFatal()) return;
  if (points == nullptr) return setCode(status, kMissingObject, 420);
  float coefficients[kCoefficientCount] = {};
  {
    tPolyFit fit;
    for (int32_t k = 0; k < kLinearizationPoints; ++k) fit.addPoint(status, points[2 * k], points[2 * k + 1]);
    fit.fit(kFitOrder, status);
    for (int32_t i = 0; i < kCoefficientCount; ++i) {
      coefficients[i] = toStoredFloat(fit.getCoefficient(i, status));
    }
  }
  if (status.isFatal()) return;
  for (int32_t i = 0; i < kCoefficientCount; ++i) {
    report.print("Polynomial%d = %1.9e\n", i, static_cast<double>(coefficients[i]));
  }
  checkLinearizationCoefficients(kCoefficientCount, coefficients, status);

  int32_t mode = 0, rangeCode = 0, inputCode = 0;
  getCalibrationConstantCodes(vi, "", kFunctionDCVolts, mode, rangeCode, inputCode, range, inputResistance, status);
  if (status.isFatal()) return;
  engine.reserveEEPROM(status);
  const uint32_t address = activeFieldAddress(engine, caps, layout::kV22ALinearizationField,
                                              static_cast<uint32_t>(mode), static_cast<uint32_t>(rangeCode),
                                              static_cast<uint32_t>(inputCode), status);
  for (uint32_t i = 0; i < kCoefficientCount; ++i) {
    writeImageF32(vi, caps, address + 4 * i, coefficients[i], status);
    engine.setEEPROMF32(static_cast<uint16_t>(address + 4 * i), coefficients[i], status);
  }
  releaseEEPROMMerged(engine, status);
  tracker.markAdjustmentComplete(kLinearizationKind, kLinearizationSubKind, status, range, inputResistance);
}

}  // namespace

ViStatus adjustLinearization(ViSession vi, ViInt32 function, ViReal64 range, ViReal64 inputResistance,
                             ViReal64 expectedValue, const qxdmmSublibFuncs& driver) {
  qxdmm::tSessionContext context(vi);
  tStatus2 status;
  tIVIStatusWrapper::setAttributeViBoolean(vi, "", QXDMM_ATTR_EXTCAL_STARTED, 0, VI_TRUE, status);
  ViReal64 samples[kAdjustmentSamples] = {};

  tQXGEL* engine = context.engine();
  const tDMMCaps* caps = context.capabilities();
  if (status.isNotFatal() && (engine == nullptr || caps == nullptr)) setCode(status, kMissingObject, 470);
  ViBoolean open = VI_FALSE;
  tIVIStatusWrapper::getAttributeViBoolean(vi, "", QXDMM_ATTR_EXTCAL_VALID, 0, &open, status);
  if (status.isNotFatal() && open == VI_FALSE) setCode(status, kExtCalNotOpen, 474);
  auto* tracker = static_cast<iCalibrationTracker*>(getPrivateAttributeAddr(vi, QXDMM_ATTR_DEPENDENCY_TRACKER));
  if (status.code != 0) return status.code;

  tCalibrationReport* report = calibrationReportOf(engine->getAuxiliaryStream());
  if (report == nullptr || tracker == nullptr) return kMissingObject;
  tCalibrationReportScope scope(report, "\nFunction: qxdmm25_CalAdjustLinearization()", status);
  report->printAdjustmentInputs(function, status, range, inputResistance, expectedValue);

  const bool adjustable = function == kFunctionDCVolts && range == kAdjustedRange &&
                          (inputResistance >= kLeastInputResistance || std::isnan(inputResistance));
  if (!adjustable) {
    setCode(status, kAdjustmentNotSupported, 488);
    return status.code;
  }
  // The expected value goes into the fit as it is.
  if (!std::isfinite(expectedValue)) {
    setCode(status, kInvalidValue, 492);
    return status.code;
  }

  measureForAdjustment(vi, driver, *engine, *caps, kFunctionDCVolts, kAdjustmentSamples, samples, *report, status,
                       kAdjustedRange, inputResistance, kAutomaticSettleTime, kAdjustmentAperture);
  double sum = 0.0;
  for (ViInt32 k = kSettlingSamples; k < kAdjustmentSamples; ++k) sum += samples[k];
  const double mean = sum / (kAdjustmentSamples - kSettlingSamples);

  ViReal64 rangeUsed = 0.0;
  tIVIStatusWrapper::getAttributeViReal64(vi, "", QXDMM_ATTR_RANGE, 0, &rangeUsed, status);
  if (status.isNotFatal()) {
    tracker->addMeasurement(kLinearizationKind, kLinearizationSubKind, status, rangeUsed, inputResistance, mean,
                            kReferenceSpan / range * expectedValue);
  }
  if (status.isNotFatal() &&
      tracker->getPointCount(kLinearizationKind, kLinearizationSubKind, status, rangeUsed, inputResistance) ==
          kLinearizationPoints) {
    writeLinearization(vi, *caps, *engine, *tracker, *report, rangeUsed, inputResistance, status);
  }
  adjustResistanceReference(vi, *caps, *engine, *tracker, *report, status);
  report->mergeStatusInto(status);
  return status.code;
}

}  // namespace nQXDMM220

using namespace nQXDMM220;
using nQXDMMCAPS000::tDMMCaps;
using nQXMDBG100::tStatus2;

// ---- not supported on the V22A: nothing is changed

ViStatus qxdmm25_InitExtCal(ViSession, ViConstString, ViSession*) { return kFunctionNotSupported; }

ViStatus qxdmm25_CloseExtCal(ViSession, ViInt32) { return kFunctionNotSupported; }

ViStatus qxdmm25_CalAdjustGain(ViSession, ViInt32, ViReal64, ViReal64, ViReal64) {
  tStatus2 status;
  setCode(status, kFunctionNotSupported, 530);
  return status.code;
}

ViStatus qxdmm25_CalAdjustOffset(ViSession, ViInt32, ViReal64, ViReal64) {
  tStatus2 status;
  setCode(status, kFunctionNotSupported, 536);
  return status.code;
}

ViStatus qxdmm25_CalAdjustMisc(ViSession, ViInt32) { return kFunctionNotSupported; }

ViStatus qxdmm25_CalAdjustACFilter(ViSession, ViInt32, ViReal64, ViReal64, ViReal64) {
  return kFunctionNotSupported;
}

ViStatus qxdmm25_SetCalPassword(ViSession, ViConstString, ViConstString) { return kFunctionNotSupported; }

// ---- the linearization adjustment

ViStatus qxdmm25_CalAdjustLinearization(ViSession vi, ViInt32 mode, ViReal64 range, ViReal64 inputResistance,
                                        ViReal64 expectedValue) {
  return adjustLinearization(vi, mode, range, inputResistance, expectedValue, *getFunctionPtrs());
}

// ---- queries

ViStatus qxdmm25_GetExtCalRecommendedInterval(ViSession vi, ViInt32* months) {
  if (months == nullptr) return kNullPointer;
  const tDMMCaps* caps = getCapsPtr(vi);
  if (caps == nullptr) return kMissingObject;
  *months = static_cast<ViInt32>(caps->deviceInfo->extCalIntervalMonths);
  return VI_SUCCESS;
}

ViStatus qxdmm25_GetCalUserDefinedInfoMaxSize(ViSession vi, ViInt32* size) {
  if (size == nullptr) return kNullPointer;
  const tDMMCaps* caps = getCapsPtr(vi);
  if (caps == nullptr) return kMissingObject;
  *size = static_cast<ViInt32>(caps->deviceInfo->calUserDefinedInfoMaxSize);
  return VI_SUCCESS;
}

// ---- the user text

ViStatus qxdmm25_SetCalUserDefinedInfo(ViSession vi, ViConstString info) {
  if (info == nullptr) return kNullPointer;
  qxdmm::tSessionContext context(vi);
  tQXGEL* engine = context.engine();
  const tDMMCaps* caps = context.capabilities();
  if (engine == nullptr || caps == nullptr) return kMissingObject;
  tStatus2 status;
  tIVIStatusWrapper::setAttributeViBoolean(vi, "", QXDMM_ATTR_EXTCAL_STARTED, 0, VI_TRUE, status);
  const uint32_t maxSize = caps->deviceInfo->calUserDefinedInfoMaxSize;
  size_t length = std::strlen(info);
  if (length > maxSize) {
    length = maxSize;
    setCode(status, kUserInfoTruncated, 596);
  }
  bool open = false;
  setCode(status, readExtCalOpen(vi, open), 599);
  if (!open) engine->reserveEEPROM(status);
  for (const uint32_t position : {layout::kSelfCalArea, layout::kExtCalArea}) {
    const uint32_t address =
        engine->calculateEEPROMAddr(area(*caps, position), area(*caps, layout::kUserInfoField), 0, 0, 0, status);
    for (uint32_t i = 0; i < maxSize; ++i) {
      const auto byte = static_cast<uint8_t>(i < length ? info[i] : '\0');
      engine->writeEEPROMU8(static_cast<uint16_t>(address + i), byte, status);
      if (open) writeImageU8(vi, *caps, address + i, byte, status);
    }
  }
  if (!open) releaseEEPROMMerged(*engine, status);
  return status.code;
}

ViStatus qxdmm25_GetCalUserDefinedInfo(ViSession vi, ViInt32 bufferSize, ViChar* info) {
  qxdmm::tSessionContext context(vi);
  tQXGEL* engine = context.engine();
  const tDMMCaps* caps = context.capabilities();
  if (engine == nullptr || caps == nullptr) return kMissingObject;
  bool open = false;
  const ViStatus read = readExtCalOpen(vi, open);
  tStatus2 status;
  const uint32_t maxSize = caps->deviceInfo->calUserDefinedInfoMaxSize;
  tMemScratch<char> stored(maxSize + 1);
  if (stored.data == nullptr) {
    setCode(status, kStatus2MemoryFull, 630);
    return status.code;
  }
  std::memset(stored.data, 0, maxSize + 1);
  if (!open) engine->reserveEEPROM(status);
  const uint32_t address =
      engine->calculateEEPROMAddr(area(*caps, layout::kSelfCalArea), area(*caps, layout::kUserInfoField), 0, 0, 0,
                                  status);
  engine->getEEPROMU8(static_cast<uint16_t>(address), maxSize, reinterpret_cast<uint8_t*>(stored.data), status);
  if (!open) releaseEEPROMMerged(*engine, status);
  // A text that could not be read is no empty text.
  if (status.isFatal()) return status.code;

  const auto needed = static_cast<ViInt32>(std::strlen(stored.data) + 1);
  if (info == nullptr || bufferSize <= 0) return needed;
  if (bufferSize < needed) {
    std::memcpy(info, stored.data, static_cast<size_t>(bufferSize - 1));
    info[bufferSize - 1] = '\0';
    return needed;
  }
  std::memcpy(info, stored.data, static_cast<size_t>(needed));
  return read < 0 ? read : status.code;
}

// ---- restore

ViStatus qxdmm25_RestoreLastExtCalConstants(ViSession vi) {
  qxdmm::tSessionContext context(vi);
  tQXGEL* engine = context.engine();
  const tDMMCaps* caps = context.capabilities();
  if (engine == nullptr || caps == nullptr) return kMissingObject;
  bool open = false;
  const ViStatus read = readExtCalOpen(vi, open);
  tStatus2 status;
  if (open) {
    setCode(status, kRestoreInExtCal, 670);
    return status.code;
  }
  engine->reserveEEPROM(status);
  {
    const uint32_t length = caps->eepromAddressTable[nQXDMMCAPS000::addressTablePosition::kAreaLength];
    tMemScratch<uint8_t> copy(length);
    if (copy.data == nullptr) setCode(status, kStatus2MemoryFull, 676);
    engine->getEEPROMMap(area(*caps, layout::kExtCalArea), length, copy.data, status);
    // Written through: a working copy alone would be dropped with the
    // reservation.
    engine->writeEEPROMMap(area(*caps, layout::kSelfCalArea), length, copy.data, status);
  }
  releaseEEPROMMerged(*engine, status);
  if (status.code == 0) setCode(status, kExtCalRestored, 684);
  return read < 0 ? read : status.code;
}

// ---- the engineering exports of the V22A

namespace {

// The 32-bit word at (active area, field, i, j, k) of the open external
// calibration's image; the output untouched unless it is read.
ViStatus readImageExport(ViUInt32 vi, ViUInt32 field, ViUInt32 i, ViUInt32 j, ViUInt32 k, uint32_t& bits) {
  bool open = false;
  if (const ViStatus read = readExtCalOpen(vi, open); read < 0) return read;
  if (!open) return kExtCalNotOpen;
  qxdmm::tSessionContext context(vi);
  tQXGEL* engine = context.engine();
  const tDMMCaps* caps = context.capabilities();
  if (engine == nullptr || caps == nullptr) return kMissingObject;
  tStatus2 status;
  // The open external calibration holds the reservation.
  const uint32_t address = engine->calculateEEPROMAddr(area(*caps, layout::kSelfCalArea), field, i, j, k, status);
  readImageWord(vi, *caps, address, bits, status);
  return status.code;
}

}  // namespace

ViStatus qxDMM_ReadEEPROMF32(ViUInt32 vi, ViUInt32 field, ViUInt32 i, ViUInt32 j, ViUInt32 k, float* value) {
  if (value == nullptr) return kNullPointer;
  uint32_t bits = 0;
  const ViStatus result = readImageExport(vi, field, i, j, k, bits);
  if (result >= 0) *value = std::bit_cast<float>(bits);
  return result;
}

ViStatus qxDMM_ReadEEPROMU32(ViUInt32 vi, ViUInt32 field, ViUInt32 i, ViUInt32 j, ViUInt32 k, ViUInt32* value) {
  if (value == nullptr) return kNullPointer;
  uint32_t bits = 0;
  const ViStatus result = readImageExport(vi, field, i, j, k, bits);
  if (result >= 0) *value = bits;
  return result;
}

ViStatus qxDMM_SetSelfTestVerbose(ViUInt32 vi, ViUInt16 flag) {
  return Ivi_SetAttributeViBoolean(vi, "", QX_DMM_ATTR_SELFTEST_VERBOSE, 0, static_cast<ViBoolean>(flag));
}
