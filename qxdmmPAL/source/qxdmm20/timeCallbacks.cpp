// V31x callbacks that work out what the device really uses: the input
// resistance, and the aperture and settle times.
#include <cmath>

#include "callback/callbacks.h"
#include "driverCommon/iviResult.h"
#include "driverCommon/qxdmmAttributes.h"
#include "driverCommon/qxdmmCodes.h"
#include "driverCommon/qxdmmValues.h"
#include "driverCommon/rangeTableLookups.h"
#include "driverCommon/sessionRecord.h"
#include "gel/familySeam.h"
#include "gel/tQXGEL.h"
#include "qxdmm20/v31xCallbacks.h"
#include "qxdmmcaps/positions.h"
#include "qxdmmcaps/tDMMCaps.h"

namespace nQXDMM220 {

namespace {

using namespace nQXDMMCAPS000;

// A time of -1: automatic.
constexpr ViReal64 kAutomatic = -1.0;
// Values of the frequency range at or below 0 count as 1 Hz.
constexpr ViReal64 kLowestSignalFrequency = 1.0;

// Front-end codes (the mode's position in the record's mode values) whose
// input resistance follows the front end rather than the attribute.
constexpr int32_t kFrontEndFollowsSelectors[] = {
    modePosition::kModeACVoltageACCouple, modePosition::kModeACVoltageDCCoupleACRMS,
    modePosition::kModeACVoltageDCCoupleTotalRMS, modePosition::kModeFrequency, modePosition::kModePeriod,
    modePosition::kModeVACC_Digitizer};
// The waveform-voltage front end follows them up to this resistance.
constexpr int32_t kWaveformVoltageFrontEnd = modePosition::kModeVDCC_Digitizer;
// Lies above 10 MOhm, so a stored 1e7 still follows the front end while larger settings keep their
// own value.
constexpr ViReal64 kWaveformVoltageSelectorLimit = 1.1e7;

constexpr ViReal64 k1MOhm = 1e6;
constexpr ViReal64 k10MOhm = 1e7;

// Turns the status object into a plain code, the form tIviResult takes.
ViStatus readDeviceMode(ViSession vi, ViConstString channel, ViInt32& mode) {
  nQXMDBG100::tStatus2 status;
  getFunctionCmdValue(vi, channel, &mode, status);
  return status.code;
}

// Mode codes come from the capability record, so a mode is recognised by its position there and
// not by a fixed number.
bool isMode(const tDMMCaps& caps, ViInt32 mode, uint32_t position) { return caps.modeConstants[position] == mode; }

// The seconds an aperture stands for in the present configuration, as its
// write stores them in QXDMM_ATTR_APERTURE_TIME_IN_SECONDS.
ViStatus apertureSeconds(ViSession vi, ViConstString channel, ViReal64 value, ViReal64& seconds) {
  // The callers get seconds written only on success. Automatic stays -1 throughout, and the steps
  // below are arranged so that it is not altered.
  tIviResult result;
  const tDMMCaps* caps = nullptr;
  if (!result.take(readCapsRecord(vi, caps))) return result.code();
  ViInt32 mode = 0;
  if (!result.take(readDeviceMode(vi, channel, mode))) return result.code();
  // Capacitance and inductance take no requested aperture: whatever was asked for becomes
  // automatic.
  if (isMode(*caps, mode, modePosition::kModeCapacitance) || isMode(*caps, mode, modePosition::kModeInductance)) {
    value = kAutomatic;
  }
  ViInt32 units = 0;
  if (!result.take(Ivi_GetAttributeViInt32(vi, channel, QXDMM_ATTR_APERTURE_TIME_UNITS, 0, &units))) {
    return result.code();
  }
  // Ten cycles at 50 Hz become 10 / 50 = 0.2 s. The marker must be left out, since -1 / 50 = -0.02
  // would no longer be recognised as automatic.
  if (units == kAperturePowerLineCycles && value != kAutomatic) {
    ViReal64 powerLine = 0.0;
    if (!result.take(Ivi_GetAttributeViReal64(vi, channel, QXDMM_ATTR_POWERLINE_FREQ, 0, &powerLine))) {
      return result.code();
    }
    value /= powerLine;
  }
  const double minimum = caps->doubleConstants2[timingPosition::kMinimumApertureTime];
  // Zero and other too short times are raised to the record's minimum; negative values pass, which
  // keeps the automatic marker.
  if (value >= 0.0 && value < minimum) value = minimum;
  seconds = value;
  return result.code();
}

}  // namespace

// The value arrives holding the stored resistance and is replaced only when the front end decides
// it. Returning without touching it therefore reports the attribute as set.
ViStatus inputResistanceReadCallback(ViSession vi, ViSession, ViConstString channel, ViAttr, ViReal64* value) {
  tIviResult result;
  const tDMMCaps* caps = nullptr;
  if (!result.take(readCapsRecord(vi, caps))) return result.code();
  ViInt32 mode = 0;
  if (!result.take(readDeviceMode(vi, channel, mode))) return result.code();
  // Translates the device mode into its position in the record, which is what the front-end list
  // holds.
  const int32_t frontEnd = caps->getModeConstantPosition(static_cast<uint32_t>(mode));
  bool follows = false;
  for (int32_t code : kFrontEndFollowsSelectors) follows = follows || code == frontEnd;
  // The engine handed in the stored value.
  if (frontEnd == kWaveformVoltageFrontEnd && *value <= kWaveformVoltageSelectorLimit) follows = true;
  if (!follows) return result.code();
  // The record tells the two cases apart: when both impedance settings share one code the front
  // end is reported as 1 MOhm, otherwise as 10 MOhm.
  const bool equal = caps->impedanceConstants[impedancePosition::kImpedance1M] ==
                     caps->impedanceConstants[impedancePosition::kFurtherSetting];
  *value = equal ? k1MOhm : k10MOhm;
  return result.code();
}

// This and the check below hand over the same conversion, so a time is checked in the same seconds
// that are later stored.
ViStatus apertureTimeWriteCallback(ViSession vi, ViSession io, ViConstString channel, ViAttr id, ViReal64 value) {
  return writeApertureTime(vi, io, channel, id, value, apertureSeconds);
}

ViStatus apertureTimeCheckCallback(ViSession vi, ViConstString channel, ViAttr, ViReal64 value) {
  return checkApertureTime(vi, channel, value, apertureSeconds);
}

// Reports the time in use if there is one, and otherwise works out what automatic would give for
// the present configuration. The source depends on the mode: fixed times from the record, the
// engine, or the record's limits. The caller's value is written at the very end, so an error on
// the way leaves it untouched.
ViStatus timeAttributeReadCallback(ViSession vi, ViSession, ViConstString channel, ViAttr id, ViReal64* value) {
  if (id != QXDMM_ATTR_APERTURE_TIME && id != QXDMM_ATTR_SETTLE_TIME) return kAttributeNotSupported;
  const bool aperture = id == QXDMM_ATTR_APERTURE_TIME;
  tIviResult result;

  // The value in use, when there is one.
  ViReal64 seconds = kAutomatic;
  // Both attributes hold the automatic marker while no definite time is in use.
  const ViAttr inUse = aperture ? QXDMM_ATTR_APERTURE_TIME_IN_SECONDS : QXDMM_ATTR_SETTLE_TIME_USED;
  if (!result.take(Ivi_GetAttributeViReal64(vi, channel, inUse, 0, &seconds))) return result.code();

  ViInt32 operationMode = 0;
  // The operation mode matters just for an automatic aperture, so it is not read in the other
  // cases.
  if (seconds == kAutomatic && aperture &&
      !result.take(Ivi_GetAttributeViInt32(vi, channel, QXDMM_ATTR_OPERATION_MODE, 0, &operationMode))) {
    return result.code();
  }
  // A waveform acquisition has no aperture: the automatic marker, whatever
  // the function holds.
  if (seconds == kAutomatic && !(aperture && operationMode == kOperationWaveform)) {
    const tDMMCaps* caps = nullptr;
    if (!result.take(readCapsRecord(vi, caps))) return result.code();
    ViInt32 mode = 0;
    if (!result.take(readDeviceMode(vi, channel, mode))) return result.code();
    nQXMDBG100::tStatus2 status;
    // Mode codes from firstCalConfigId upward and the temperature sensor have fixed times,
    // independent of range and resolution.
    if (mode >= static_cast<ViInt32>(caps->deviceInfo->firstCalConfigId) ||
               isMode(*caps, mode, modePosition::kModeTempSensor)) {
      seconds = caps->doubleConstants2[aperture ? timingPosition::kFixedApertureTime : timingPosition::kFixedSettleTime];
    } else if (isMode(*caps, mode, modePosition::kModeCapacitance) ||
               isMode(*caps, mode, modePosition::kModeInductance)) {
      ViInt32 rangeCode = 0;
      getViReal64AttrCmdValue(vi, channel, QXDMM_ATTR_RANGE, &rangeCode, nullptr, status);
      tQXGEL* engine = getSessionQXGEL(vi);
      if (engine == nullptr) return kMissingObject;
      uint32_t inputCode = 0;
      uint32_t ticks = 0;
      // The engine works out the time from mode and range; the input code and ticks are needed for
      // the call but not used here.
      engine->getApertureTimeInSeconds(static_cast<uint32_t>(mode), static_cast<uint32_t>(rangeCode), seconds,
                                       inputCode, ticks, status);
      // One test covers both the range code read and the engine call, as they share the status.
      if (!result.take(status.code)) return result.code();
      // A negative time must not be returned, because -1 would read as the automatic marker.
      if (seconds < 0.0) return kNoAutomaticTime;
    } else {
      ViInt32 function = 0;
      if (!result.take(Ivi_GetAttributeViInt32(vi, channel, QXDMM_ATTR_FUNCTION, 0, &function))) {
        return result.code();
      }
      ViInt32 rangeCode = 0;
      ViReal64 frequency = 0.0;
      const bool frequencyMode = isMode(*caps, mode, modePosition::kModeFrequency);
      const bool periodMode = isMode(*caps, mode, modePosition::kModePeriod);
      // In these modes the range attribute describes the signal's frequency or period, so the
      // range code is taken from the voltage range instead.
      if (frequencyMode || periodMode) {
        getViReal64AttrCmdValue(vi, channel, QXDMM_ATTR_FREQ_VOLTAGE_RANGE, &rangeCode, nullptr, status);
        ViReal64 range = 0.0;
        if (!result.take(Ivi_GetAttributeViReal64(vi, channel, QXDMM_ATTR_RANGE, 0, &range))) return result.code();
        // A period of 0.02 s becomes 50 Hz. Values at or below zero, such as auto-range markers,
        // are not inverted and end as 1 Hz on the next line.
        if (periodMode && range > 0.0) range = 1.0 / range;
        frequency = range > 0.0 ? range : kLowestSignalFrequency;
      } else if (function == kFunctionTemperature) {
        // The signal frequency stays 0 for temperature.
        if (!result.take(temperatureRangeCode(vi, channel, rangeCode, tNegativeTemperatureRange::kLookedUp))) {
          return result.code();
        }
      } else {
        getViReal64AttrCmdValue(vi, channel, QXDMM_ATTR_RANGE, &rangeCode, nullptr, status);
        if (!result.take(Ivi_GetAttributeViReal64(vi, channel, QXDMM_ATTR_AC_MIN_FREQ, 0, &frequency))) {
          return result.code();
        }
      }
      ViInt32 resistanceCode = 0;
      getViReal64AttrCmdValue(vi, channel, QXDMM_ATTR_INPUT_RESISTANCE, &resistanceCode, nullptr, status);
      // The code reads above report through the shared status, so it is tested once here, before
      // their codes go into the limits.
      if (!result.take(status.code)) return result.code();
      ViReal64 digits = 0.0;
      ViReal64 powerLine = 0.0;
      ViInt32 noiseRejection = 0;
      // The reads run from left to right and stop at the first failure, whose code is returned.
      if (!result.take(Ivi_GetAttributeViReal64(vi, channel, QXDMM_ATTR_RESOLUTION_DIGITS, 0, &digits)) ||
          !result.take(Ivi_GetAttributeViReal64(vi, channel, QXDMM_ATTR_POWERLINE_FREQ, 0, &powerLine)) ||
          !result.take(Ivi_GetAttributeViInt32(vi, channel, QXDMM_ATTR_DC_NOISE_REJECTION, 0, &noiseRejection))) {
        return result.code();
      }
      // Picks whether the record is asked for the measuring or the settling time; the rest of the
      // request is the same for both.
      const uint32_t kind =
          static_cast<uint32_t>(caps->constantsK[aperture ? timeKindPosition::kMeasureTime : timeKindPosition::kSettleTime]);
      // The record's automatic value as the requested time: none requested.
      seconds = caps->getApertureLimits(static_cast<uint32_t>(mode), static_cast<uint32_t>(rangeCode),
                                        static_cast<uint32_t>(resistanceCode), noiseRejection, kind, digits,
                                        frequency, powerLine, caps->deviceInfo->autoValue);
      if (seconds < 0.0) return kNoAutomaticTime;
    }
  }

  // Apertures in power-line cycles; the automatic marker stays as it is.
  if (aperture && seconds != kAutomatic) {
    // Undoes the conversion in apertureSeconds: 0.2 s at 50 Hz reads back as 10 cycles. Settle
    // times skip this and stay in seconds.
    ViInt32 units = 0;
    if (!result.take(Ivi_GetAttributeViInt32(vi, channel, QXDMM_ATTR_APERTURE_TIME_UNITS, 0, &units))) {
      return result.code();
    }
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
