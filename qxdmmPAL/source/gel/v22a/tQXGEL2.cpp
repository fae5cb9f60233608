/*
 * Fills a measurement record for one channel from session attributes and the device's capability
 * tables. fillMeasurementInfo runs the steps in a fixed order because some use what others stored:
 * the data width reads mode, measure time and resolution back from the record, and the ADC sample
 * step then writes the measure time anew. The steps here put a placeholder in their field first
 * and replace it only while the status is not fatal, so a failed read leaves a defined value. The
 * other overrides answer constants or accept a narrow set of values.
 */
#include "gel/v22a/tQXGEL2.h"

#include <cstdint>

#include "driverCommon/qxdmmCodes.h"
#include "driverCommon/qxdmmValues.h"
#include "driverCommon/qxdmmAttributes.h"
#include "driverCommon/rangeTableLookups.h"
#include "driverCommon/settingLimit.h"
#include "driverCommon/tIVIStatusWrapper.h"
#include "gel/engineSupport.h"
#include "gel/familySeam.h"
#include "qxdmm25/tV22AAttributeActualValue.h"
#include "qxdmm25/v22aValues.h"
#include "qxdmmcaps/positions.h"
#include "qxrt/unitStatus.h"
#include "qxslgen/attributeIds.h"

namespace nQXDMM220 {

using namespace nQXSLGEN300;
using namespace nQXDMMCAPS000;
using namespace v22a;

namespace {

constexpr qxrt::tUnitStatus setCode{"source/gel/tQXGEL2"};
// A missing record of the ADC samples is reported as the aperture functions'.
constexpr qxrt::tUnitStatus setApertureCode{kApertureSourceFile};

// Put into a field before its value is known, and therefore what remains there when a read fails
// on the way.
constexpr int32_t kNotAvailable = -2;
constexpr double kNotAvailableF64 = -2.0;

constexpr tQXGEL::tTransferMode kProgrammedIO = nQXSLD110::tFIFOPrimitiveSettings::kTransferProgrammedIO;
constexpr tQXGEL::tTransferMode kDMA = nQXSLD110::tFIFOPrimitiveSettings::kTransferDMA;

// The most ADC samples one point may take, and the bound of the count
// itself.
constexpr int64_t kMostSamplesPerPoint = 0xFFFE;
constexpr int64_t kLargestCount = 0x7FFFFFFF;

}  // namespace

tQXGEL2::tQXGEL2(ViSession session, tStatus2& status) noexcept : tQXGEL(session, status) {}

tQXGEL2::~tQXGEL2() = default;

void tQXGEL2::setDataTransferMode(tTransferMode mode, tStatus2& status) {
  if (status.isFatal()) return;
  // Tested on the caller's mode before the simulation rule below, so an unsupported mode is
  // refused on a simulated device as well.
  if (mode != kProgrammedIO && mode != kDMA) return setCode(status, kUnsupportedMode, 55);
  // A simulated device has no DMA.
  if (_isSimulated != 0) mode = kProgrammedIO;
  // Compared after the substitution above: a DMA request on a simulated device that already uses
  // programmed I/O changes nothing and marks nothing dirty.
  if (mode != _dataTransferMode) markTransferGroupsDirty();
  _dataTransferMode = mode;
}

void tQXGEL2::setEEPROMModeWord(uint32_t value, tStatus2& status) {
  if (status.isFatal() || value == 0) return;
  setCode(status, kInternalDriverError, 65);
}

void tQXGEL2::setOptimizeSwitchingDirty(uint32_t, tStatus2&) {}

uint32_t tQXGEL2::getOptimizeSwitchingDirty(tStatus2&) { return 0; }

uint32_t tQXGEL2::getEnableTriggerLatching(tStatus2&) { return 1; }

uint32_t tQXGEL2::getOptimizeSwitchingTime(tStatus2&) { return 0; }

void tQXGEL2::reservedHook() noexcept {}

void tQXGEL2::fillMeasurementInfo(tMeasurementInfo* info, ViConstString channel, tStatus2& status) {
  if (status.isFatal()) return;
  // actualMode, actualRange, actualInputZ and actualDataTransferWidth use _caps without testing
  // it; this check covers them here, while a direct call needs the capabilities to be present.
  if (info == nullptr || _caps == nullptr) return gel::setCode(status, kMissingObject, 82);
  actualMode(info, channel, status);
  actualRange(info, channel, status);
  actualInputZ(info, channel, status);
  actualSwitchTime(info, channel, status);
  info->setF64(kMISwitchTimeFromSwitch, 0.0, status);
  actualSettleTime(info, channel, status);
  info->setF64(kMISettleTimeFromSwitch, 0.0, status);
  actualMeasureTime(info, channel, status);
  // Starts as not given, so a read that stores nothing ends as 0 in the field below.
  ViInt32 destination = kNotGiven;
  tIVIStatusWrapper::getAttributeViInt32(_session, channel, QXDMM_ATTR_MEAS_COMPLETE_DEST, 0, &destination, status);
  info->setI32(kMIVMC, destination != kNotGiven ? 1 : 0, status);
  actualSA(info, channel, status);
  info->setI32(kMISync, 0, status);
  info->setI32(kMIRepeatCount, 1, status);
  actualResolution(info, channel, status);
  actualPowerlineFreq(info, channel, status);
  actualACMaxFreq(info, channel, status);
  actualACMinFreq(info, channel, status);
  // Needs actualMode, actualMeasureTime and actualResolution to have run, since it takes its three
  // inputs from the record and not from the attributes.
  actualDataTransferWidth(info, channel, status);
  // Stays behind the width step: on success it replaces the record's measure time with averages
  // times aperture, and running it earlier would change the time the width is chosen from.
  actualADCSamples(info, channel, status);
  // Cleared after the steps, because actualInputZ and actualDataTransferWidth write attributes
  // themselves.
  gel::writeBoolean(_session, "", QXDMM_ATTR_MEASUREMENT_CONFIG_DIRTY, VI_FALSE, status, 106);
}

// ---- mode, range and input

namespace {

// The function and its command value, and for a private function its
// decoded mode, range and input commands (-2 when the record has none).
struct tFunction {
  ViInt32 value = kNotGiven;
  ViInt32 command = kNotAvailable;
  bool extended = false;
  int32_t mode = kNotAvailable;
  int32_t range = kNotAvailable;
  int32_t input = kNotAvailable;
};

// Shared by the mode, range and input steps, each of which reads the function afresh. The members
// keep their placeholders where nothing was read, so callers check the status before they use
// them.
tFunction readFunction(ViSession vi, ViConstString channel, const tDMMCaps& caps, tQXGEL::tStatus2& status) {
  tFunction f;
  f.value = gel::readInt32(vi, channel, QXDMM_ATTR_FUNCTION, kNotGiven, status, 125);
  getViInt32AttrCmdValue(vi, channel, QXDMM_ATTR_FUNCTION, &f.command, nullptr, status);
  // Values from firstCalConfigId upward are private functions. The sign is tested first because
  // the cast would turn -1 into 0xFFFFFFFF, which would pass the comparison.
  f.extended = f.value >= 0 && static_cast<uint32_t>(f.value) >= caps.deviceInfo->firstCalConfigId;
  if (f.extended && status.isNotFatal()) {
    // For a private function the command value is the number of its calibration configuration,
    // which supplies all three settings in one call.
    caps.getCalConfigSettings(static_cast<uint32_t>(f.command), &f.mode, &f.range, &f.input);
  }
  return f;
}

}  // namespace

void tQXGEL2::actualMode(tMeasurementInfo* info, ViConstString channel, tStatus2& status) {
  info->setI32(kMIMode, kNotAvailable, status);
  if (status.isFatal()) return;
  const tFunction f = readFunction(_session, channel, *_caps, status);
  // A private function brings its own decoded mode and any other uses its command value.
  // Temperature alone goes on to temperatureMode, and a false answer from it ends the step with an
  // error.
  int32_t mode = f.extended ? f.mode : f.command;
  if (status.isNotFatal() && !f.extended && f.value == kFunctionTemperature && !temperatureMode(channel, mode, status)) {
    // The field takes 0 with the error.
    info->setI32(kMIMode, 0, status);
    return setCode(status, kInternalDriverError, 144);
  }
  if (status.isNotFatal()) info->setI32(kMIMode, mode, status);
}

void tQXGEL2::actualRange(tMeasurementInfo* info, ViConstString channel, tStatus2& status) {
  info->setI32(kMIRange, kNotAvailable, status);
  if (status.isFatal()) return;
  const tFunction f = readFunction(_session, channel, *_caps, status);
  int32_t range = kNotAvailable;
  // The private functions come first because their range was already decoded with the function;
  // the range attribute is consulted only when none of the special cases applies.
  if (f.extended) {
    range = f.range;
  } else if (f.value == kFunctionDeviceTemperature) {
    // A device temperature reading takes the table's code for no range, whatever the range
    // attribute holds.
    range = _caps->rangeConstants[rangePosition::kRangeNone];
  } else if (f.value == kFunctionTemperature) {
    temperatureRangeCode(channel, range, status);
  } else {
    getViReal64AttrCmdValue(_session, channel, QXDMM_ATTR_RANGE, &range, nullptr, status);
  }
  if (status.isNotFatal()) info->setI32(kMIRange, range, status);
}

void tQXGEL2::actualInputZ(tMeasurementInfo* info, ViConstString channel, tStatus2& status) {
  info->setI32(kMIInputZ, kNotAvailable, status);
  if (status.isFatal()) return;
  // Written back (never as the user's) so that the resistance the function
  // implies is in place.
  ViReal64 resistance = 0.0;
  tIVIStatusWrapper::getAttributeViReal64(_session, channel, QXDMM_ATTR_INPUT_RESISTANCE, 0, &resistance, status);
  gel::writeReal64(_session, channel, QXDMM_ATTR_INPUT_RESISTANCE, resistance, status, 163);
  const tFunction f = readFunction(_session, channel, *_caps, status);
  if (status.isFatal()) return;
  int32_t input = kNotAvailable;
  // Diode is recognised by the position of its mode and not by the function value, and ahead of
  // the private functions, so a private function whose command maps to that position is handled
  // here too. The field then carries the code of the current source instead of an impedance.
  if (_caps->getModeConstantPosition(static_cast<uint32_t>(f.command)) == modePosition::kModeDiode) {
    getViReal64AttrCmdValue(_session, channel, QXDMM_ATTR_CURRENT_SOURCE, &input, nullptr, status);
  } else if (f.extended) {
    input = f.input;
  } else if (f.value == kFunctionDeviceTemperature) {
    input = _caps->impedanceConstants[impedancePosition::kImpedanceNone];
  } else if (f.value == kFunctionTemperature) {
    if (!temperatureInputCode(channel, input, status)) {
      // The field takes the code of no impedance with the error.
      info->setI32(kMIInputZ, _caps->impedanceConstants[impedancePosition::kImpedanceNone], status);
      return setCode(status, kInternalDriverError, 184);
    }
  } else {
    getViReal64AttrCmdValue(_session, channel, QXDMM_ATTR_INPUT_RESISTANCE, &input, nullptr, status);
  }
  if (status.isNotFatal()) info->setI32(kMIInputZ, input, status);
}

// ---- fields read through the status wrapper

namespace {

// Common path of the three frequency fields. The value is read into a local and copied over only
// on a usable status, so the field keeps -2.0 after a failure.
void realField(ViSession vi, tQXGEL::tMeasurementInfo* info, int32_t field, ViConstString channel, ViAttr attribute,
               tQXGEL::tStatus2& status) {
  info->setF64(field, kNotAvailableF64, status);
  if (status.isFatal()) return;
  ViReal64 value = 0.0;
  tIVIStatusWrapper::getAttributeViReal64(vi, channel, attribute, 0, &value, status);
  if (status.isNotFatal()) info->setF64(field, value, status);
}

}  // namespace

void tQXGEL2::actualPowerlineFreq(tMeasurementInfo* info, ViConstString channel, tStatus2& status) {
  realField(_session, info, kMIPowerlineFreq, channel, QXDMM_ATTR_POWERLINE_FREQ, status);
}

void tQXGEL2::actualACMaxFreq(tMeasurementInfo* info, ViConstString channel, tStatus2& status) {
  realField(_session, info, kMIACMaxFreq, channel, QXDMM_ATTR_AC_MAX_FREQ, status);
}

void tQXGEL2::actualACMinFreq(tMeasurementInfo* info, ViConstString channel, tStatus2& status) {
  realField(_session, info, kMIACMinFreq, channel, QXDMM_ATTR_AC_MIN_FREQ, status);
}

void tQXGEL2::actualDataTransferWidth(tMeasurementInfo* info, ViConstString channel, tStatus2& status) {
  info->setI32(kMIDataTransferWidth, kNotAvailable, status);
  if (status.isFatal()) return;
  const int32_t mode = info->getI32(kMIMode, status);
  const double measureTime = info->getF64(kMIMeasureTime, status);
  const double resolution = info->getF64(kMIResolution, status);
  const int32_t width = _caps->getDigitsCode(static_cast<uint32_t>(mode), measureTime, resolution);
  // The chosen width is stored in the session as well as in the record, so a call of this step
  // changes an attribute and is not a mere query.
  gel::writeInt32(_session, channel, QXDMM_ATTR_DATA_PROCESSING_TYPE, width, status, 220);
  if (status.isNotFatal()) info->setI32(kMIDataTransferWidth, width, status);
}

// ---- ADC samples

void tQXGEL2::actualADCSamples(tMeasurementInfo* info, ViConstString channel, tStatus2& status) {
  // These two fields start from 0 and not from the -2 used by the other steps; they stay 0 on
  // every early return below.
  info->setI32(kMIADCSamples, 0, status);
  info->setI32(kMIltcAD2440Ratio, 0, status);
  if (status.isFatal()) return;
  if (_caps == nullptr) return setApertureCode(status, kMissingObject, 231);

  // The aperture in seconds.
  ViReal64 aperture = 0.0;
  ViInt32 units = 0;
  tIVIStatusWrapper::getAttributeViReal64(_session, channel, QXDMM_ATTR_APERTURE_TIME, 0, &aperture, status);
  tIVIStatusWrapper::getAttributeViInt32(_session, channel, QXDMM_ATTR_APERTURE_TIME_UNITS, 0, &units, status);
  // Kept in the caller's own units for the refusal record further down, since the aperture itself
  // is converted to seconds next.
  const ViReal64 apertureSetting = aperture;
  if (units == kAperturePowerLineCycles) {
    // The starting value of 1 keeps the division defined when the read stores nothing. With a 50
    // Hz line, an aperture of 2 cycles becomes 2 / 50 = 0.04 s.
    ViReal64 powerLine = 1.0;
    tIVIStatusWrapper::getAttributeViReal64(_session, channel, QXDMM_ATTR_POWERLINE_FREQ, 0, &powerLine, status);
    aperture /= powerLine;
  }
  if (status.isFatal()) return;

  // The averages; a failure on the way leaves one.
  int32_t averages = 1;
  ViInt32 requested = 1;
  {
    // A separate status keeps a failure in this block away from the caller: the count falls back
    // to one and the step goes on.
    tStatus2 own;
    ViReal64 inSeconds = kAutomaticTime;
    tIVIStatusWrapper::getAttributeViReal64(_session, channel, QXDMM_ATTR_APERTURE_TIME_IN_SECONDS, 0, &inSeconds, own);
    tIVIStatusWrapper::getAttributeViInt32(_session, channel, QXDMM_ATTR_NUMBER_OF_AVERAGES, 0, &requested, own);
    // With an aperture time set explicitly the requested averages apply, or one when none were
    // given. With an automatic time the capabilities derive the count from the resolution in
    // digits and the request.
    if (inSeconds != kAutomaticTime) {
      averages = requested == kNotGiven ? 1 : requested;
    } else {
      ViReal64 digits = 0.0;
      tIVIStatusWrapper::getAttributeViReal64(_session, channel, QXDMM_ATTR_RESOLUTION_DIGITS, 0, &digits, own);
      if (own.isNotFatal()) averages = _caps->getNumberOfAverages(0, 0, 0, 0, requested, nullptr, digits, 0.0, 0.0);
    }
    if (own.isFatal()) averages = 1;
  }

  ViInt32 ratio = 0;
  lookupViReal64CmdValue(_session, channel, QXDMM_ATTR_APERTURE_TIME_IN_SECONDS, &ratio, nullptr, status, aperture);
  // A working copy goes to the call below; the measure time at the end is computed from the
  // aperture itself and not from this copy.
  double quantized = aperture;
  uint32_t samples = 0;
  getActualApertureTime(_session, quantized, samples, _caps, status);
  if (status.isFatal()) return;

  // In 64 bits: n + 1 and n * v overflow 32 bits for the largest count of
  // averages.
  const int64_t n = averages;
  const int64_t v = samples;
  // The first test bounds v * (n + 1) by 0x7FFFFFFF, the second bounds the product by 65534. With
  // v = 1000, 65 averages give 65000 and pass, while 66 give 66000 and are refused.
  if (v > kLargestCount / (n + 1) || n * v > kMostSamplesPerPoint) {
    // The caller's averages: the most the aperture's samples leave room for.
    if (averages > 1 && averages == requested && v > 0) {
      // Recorded only when fewer averages could help and the count is the one requested; v > 0
      // also guards the division. For v = 1000 the limit reported is 65534 / 1000 = 65.
      recordSettingRefusal(_session, kTooManyADCSamples,
                           {.setting = {QXDMM_ATTR_NUMBER_OF_AVERAGES, static_cast<double>(averages)},
                            .limitKind = tLimitKind::kMaximum,
                            .limit = static_cast<double>(kMostSamplesPerPoint / v),
                            .conflicting = {QXDMM_ATTR_APERTURE_TIME, apertureSetting}});
    }
    return setCode(status, kTooManyADCSamples, 271);
  }
  // The cast cannot lose anything, because the product was held to 0xFFFE above.
  info->setI32(kMIADCSamples, static_cast<int32_t>(n * v), status);
  info->setI32(kMIltcAD2440Ratio, ratio, status);
  // Replaces the measure time stored by the earlier step: 4 averages of 0.02 s give 0.08 s.
  info->setF64(kMIMeasureTime, static_cast<double>(n) * aperture, status);
  info->setI32(kMIDecimationType, _caps->constantsI[1], status);
  info->setI32(kMIDecimationRate, 0, status);
}

}  // namespace nQXDMM220
