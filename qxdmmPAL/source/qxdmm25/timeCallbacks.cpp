// The V22A read of the aperture and settle times: the value in use, or the
// automatic one the capability record works out, as the hardware runs it.
#include "callback/callbacks.h"
#include "driverCommon/qxdmmCodes.h"
#include "driverCommon/qxdmmValues.h"
#include "driverCommon/iviResult.h"
#include "driverCommon/qxdmmAttributes.h"
#include "driverCommon/sessionRecord.h"
#include "gel/familySeam.h"
#include "qxdmm25/tV22AAttributeActualValue.h"
#include "qxdmm25/v22aValues.h"
#include "qxdmmcaps/positions.h"
#include "qxdmmcaps/tDMMCaps.h"

namespace nQXDMM220 {

namespace {

using namespace nQXDMMCAPS000;
using namespace v22a;

// Fetches the device's code for an attribute's present value. The flag real must match the
// attribute's type: the range, input resistance and current source are real, the function is an
// integer.
ViStatus readCommand(ViSession vi, ViConstString channel, ViAttr id, ViInt32& command, bool real) {
  nQXMDBG100::tStatus2 status;
  if (real) {
    getViReal64AttrCmdValue(vi, channel, id, &command, nullptr, status);
  } else {
    getViInt32AttrCmdValue(vi, channel, id, &command, nullptr, status);
  }
  return status.code;
}

// The input code of the timing computation for a device mode.
ViStatus inputCode(ViSession vi, ViConstString channel, const tDMMCaps& caps, ViInt32 function, ViInt32 mode,
                   ViInt32& input) {
  // The timing depends on a different setting for each kind of measurement: the test current for a
  // diode, the transducer for temperature, the input resistance otherwise.
  if (caps.getModeConstantPosition(static_cast<uint32_t>(mode)) == modePosition::kModeDiode) {
    return readCommand(vi, channel, QXDMM_ATTR_CURRENT_SOURCE, input, true);
  }
  if (function != kFunctionTemperature) return readCommand(vi, channel, QXDMM_ATTR_INPUT_RESISTANCE, input, true);
  ViInt32 transducer = 0;
  const ViStatus r = Ivi_GetAttributeViInt32(vi, channel, QXDMM_ATTR_TEMP_TRANSDUCER_TYPE, 0, &transducer);
  if (r < 0) return r;
  switch (transducer) {
    case kTransducerThermocouple:
      input = caps.impedanceConstants[impedancePosition::kImpedance10M];
      return r;
    case kTransducerThermistor:
    case kTransducerTwoWireRTD:
    case kTransducerFourWireRTD:
      input = caps.impedanceConstants[impedancePosition::kImpedanceNone];
      return r;
    default:
      // An unknown transducer is an error, because any code chosen for it would yield a wrong time
      // without notice.
      return kInternalDriverError;
  }
}

// The automatic time of the present configuration.
ViStatus automaticTime(ViSession vi, ViConstString channel, const tDMMCaps& caps, bool aperture, ViInt32 function,
                       ViInt32 mode, ViReal64& seconds) {
  // Gathers the range code, input code, digits, lowest AC frequency and line frequency, then lets
  // the capability record compute the time. The first failing read ends it before seconds is
  // touched.
  tIviResult result;
  ViInt32 rangeCode = 0;
  // Temperature has its own way to a range code, and a negative range is refused there.
  if (function == kFunctionTemperature) {
    if (!result.take(temperatureRangeCode(vi, channel, rangeCode, tNegativeTemperatureRange::kRefused))) {
      return result.code();
    }
  } else if (!result.take(readCommand(vi, channel, QXDMM_ATTR_RANGE, rangeCode, true))) {
    return result.code();
  }
  ViReal64 acMinimum = 0.0;
  ViInt32 input = 0;
  ViReal64 digits = 0.0;
  ViReal64 powerLine = 0.0;
  if (!result.take(Ivi_GetAttributeViReal64(vi, channel, QXDMM_ATTR_AC_MIN_FREQ, 0, &acMinimum)) ||
      !result.take(inputCode(vi, channel, caps, function, mode, input)) ||
      !result.take(Ivi_GetAttributeViReal64(vi, channel, QXDMM_ATTR_RESOLUTION_DIGITS, 0, &digits)) ||
      !result.take(Ivi_GetAttributeViReal64(vi, channel, QXDMM_ATTR_POWERLINE_FREQ, 0, &powerLine))) {
    return result.code();
  }
  const auto kind =
      static_cast<uint32_t>(caps.constantsK[aperture ? timeKindPosition::kMeasureTime : timeKindPosition::kSettleTime]);
  // No noise rejection on the V22A; the record's automatic value as the
  // requested time: none requested.
  constexpr int32_t kNoNoiseRejection = 0;
  seconds = caps.getApertureLimits(static_cast<uint32_t>(mode), static_cast<uint32_t>(rangeCode),
                                   static_cast<uint32_t>(input), kNoNoiseRejection, kind, digits, acMinimum, powerLine,
                                   caps.deviceInfo->autoValue);
  // A negative result means the record has no time for this configuration. It becomes an error
  // here, so it can't pass for a time or for the automatic marker.
  if (seconds < 0.0) return kNoAutomaticTime;
  return result.code();
}

// Rounds seconds in place to an aperture the hardware runs and drops the unit count, which only
// getSamplesPerReading needs.
ViStatus quantize(ViSession vi, const tDMMCaps* caps, ViReal64& seconds) {
  nQXMDBG100::tStatus2 status;
  uint32_t count = 0;
  getActualApertureTime(vi, seconds, count, caps, status);
  return status.code;
}

}  // namespace

// Takes the time in use in seconds, replaces the automatic marker by a computed time, and for an
// aperture rounds it and converts it to the session's units. A settle time is neither rounded nor
// converted. The output is written only on the successful paths.
ViStatus timeAttributeReadCallback(ViSession vi, ViSession, ViConstString channel, ViAttr id, ViReal64* value) {
  if (id != QXDMM_ATTR_APERTURE_TIME && id != QXDMM_ATTR_SETTLE_TIME) return kAttributeNotSupported;
  const bool aperture = id == QXDMM_ATTR_APERTURE_TIME;
  tIviResult result;
  ViInt32 function = 0;
  ViReal64 seconds = kAutomaticTime;
  // The seconds are kept under a different attribute from the one being answered, so this read
  // does not ask for its own result.
  const ViAttr inUse = aperture ? QXDMM_ATTR_APERTURE_TIME_IN_SECONDS : QXDMM_ATTR_SETTLE_TIME_USED;
  // A failed read is returned, never answered with a made-up time.
  if (!result.take(Ivi_GetAttributeViInt32(vi, channel, QXDMM_ATTR_FUNCTION, 0, &function)) ||
      !result.take(Ivi_GetAttributeViReal64(vi, channel, inUse, 0, &seconds))) {
    return result.code();
  }
  const tDMMCaps* caps = nullptr;
  if (seconds == kAutomaticTime) {
    // Read for its failure only.
    ViInt32 operationMode = 0;
    if (!result.take(Ivi_GetAttributeViInt32(vi, channel, QXDMM_ATTR_OPERATION_MODE, 0, &operationMode)) ||
        !result.take(readCapsRecord(vi, caps))) {
      return result.code();
    }
    ViInt32 mode = 0;
    if (!result.take(readCommand(vi, channel, QXDMM_ATTR_FUNCTION, mode, false))) return result.code();
    // Modes from firstCalConfigId upwards and the temperature sensor mode bypass the timing
    // computation. They return here in seconds, ahead of the unit conversion below.
    if (mode >= static_cast<ViInt32>(caps->deviceInfo->firstCalConfigId) ||
        mode == caps->modeConstants[modePosition::kModeTempSensor]) {
      // A fixed time, run as it is (no power-line cycles).
      seconds = caps->doubleConstants2[aperture ? timingPosition::kFixedApertureTime : timingPosition::kFixedSettleTime];
      if (aperture && !result.take(quantize(vi, caps, seconds))) return result.code();
      *value = seconds;
      return result.code();
    }
    if (!result.take(automaticTime(vi, channel, *caps, aperture, function, mode, seconds))) return result.code();
  }
  if (aperture) {
    // The record is loaded already if the time was automatic; a time set explicitly arrives here
    // with caps still null.
    if (caps == nullptr && !result.take(readCapsRecord(vi, caps))) return result.code();
    if (!result.take(quantize(vi, caps, seconds))) return result.code();
    ViInt32 units = 0;
    if (!result.take(Ivi_GetAttributeViInt32(vi, channel, QXDMM_ATTR_APERTURE_TIME_UNITS, 0, &units))) {
      return result.code();
    }
    // Conversion comes after rounding, so the answer describes the aperture actually run: 0.04 s
    // at 50 Hz reads as 2 cycles. Rounding works in seconds and would misread a cycle count.
    // getSamplesPerReading divides by the same frequency to undo this step.
    if (units == kAperturePowerLineCycles) {
      ViReal64 powerLine = 0.0;
      if (!result.take(Ivi_GetAttributeViReal64(vi, channel, QXDMM_ATTR_POWERLINE_FREQ, 0, &powerLine))) {
        return result.code();
      }
      seconds *= powerLine;
    }
  }
  *value = seconds;
  return result.code();
}

}  // namespace nQXDMM220
