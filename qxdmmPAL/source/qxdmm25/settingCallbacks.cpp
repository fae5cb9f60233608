// V22A callbacks of the operation mode, function, aperture, input
// resistance, automatic range value and digital potentiometer.
#include <cstdint>

#include "callback/callbacks.h"
#include "driverCommon/qxdmmCodes.h"
#include "driverCommon/qxdmmValues.h"
#include "driverCommon/iviResult.h"
#include "driverCommon/qxdmmAttributes.h"
#include "driverCommon/sessionRecord.h"
#include "gel/familySeam.h"
#include "gel/tQXGEL.h"
#include "qxdmm25/tV22AAttributeActualValue.h"
#include "qxdmm25/v22aCallbacks.h"
#include "qxdmm25/v22aValues.h"
#include "qxdmmcaps/positions.h"
#include "qxdmmcaps/tDMMCaps.h"
#include "qxmrl/controlParameterBlock.h"

namespace nQXDMM220 {

namespace {

using namespace v22a;

// Gives the attribute's own value, to be compared with the kFunction constants. The device's mode
// code is a different number: inputResistanceReadCallback gets that through
// getViInt32AttrCmdValue.
ViStatus readFunction(ViSession vi, ViConstString channel, ViInt32& function) {
  return Ivi_GetAttributeViInt32(vi, channel, QXDMM_ATTR_FUNCTION, 0, &function);
}

// Settings the V31x family takes and the V22A lacks: auto zero off (0) and
// once (2), the strongest DC noise rejection (2).
struct tLackedValue {
  ViAttr id;
  ViInt32 value;
};
// A row matches on attribute and value together. A setting without a row here keeps the plain
// invalid-value answer from lackedValueCheckCallback.
constexpr tLackedValue kLackedValues[] = {
    {QXDMM_ATTR_AUTO_ZERO, 0},
    {QXDMM_ATTR_AUTO_ZERO, 2},
    {QXDMM_ATTR_DC_NOISE_REJECTION, 2},
};

// Only DC volts depends on the range.
bool judged(ViInt32 function) { return function == kFunctionDCVolts; }
// The function is ignored because judged admits DC volts alone; what remains to decide is whether
// this range goes with this resistance.
bool allowed(ViInt32, ViReal64 range, ViReal64 coerced) { return dcVoltsInputResistanceAllowed(range, coerced); }
constexpr tInputResistanceRule kRule = {judged, allowed};

// These values of the range attribute are markers for the auto-range mode, not ranges in the unit
// of measurement, so they must not be passed on as a range.
bool isAutomaticRange(ViReal64 range) {
  return range == kAutoRangeOn || range == kAutoRangeOff || range == kAutoRangeOnce;
}

// The seconds an aperture (seconds, or power-line cycles) stands for as the
// hardware runs it, as its write stores them in
// QXDMM_ATTR_APERTURE_TIME_IN_SECONDS.
ViStatus apertureSeconds(ViSession vi, ViConstString channel, ViReal64 value, ViReal64& seconds) {
  tIviResult result;
  ViInt32 units = 0;
  if (!result.take(Ivi_GetAttributeViInt32(vi, channel, QXDMM_ATTR_APERTURE_TIME_UNITS, 0, &units))) {
    return result.code();
  }
  // The automatic marker is no number of cycles and must stay exact: divided by 50 Hz, -1 would
  // become -0.02 and no longer be recognised. Real values are divided, so 10 cycles at 50 Hz
  // become 0.2 s.
  if (units == kAperturePowerLineCycles && value != kAutomaticTime) {
    ViReal64 powerLine = 0.0;
    if (!result.take(Ivi_GetAttributeViReal64(vi, channel, QXDMM_ATTR_POWERLINE_FREQ, 0, &powerLine))) {
      return result.code();
    }
    value /= powerLine;
  }
  const nQXDMMCAPS000::tDMMCaps* caps = nullptr;
  if (!result.take(readCapsRecord(vi, caps))) return result.code();
  // Seconds outside the table have no actual aperture: they are refused as a
  // value, before the lookup would take them for a broken table.
  if (!result.take(Ivi_CheckAttributeViReal64(vi, channel, QXDMM_ATTR_APERTURE_TIME_IN_SECONDS, kOptionNone, value))) {
    return result.code();
  }
  nQXMDBG100::tStatus2 status;
  uint32_t count = 0;
  // Rounds value in place to what the hardware runs; the count is required by the call but not
  // used here. The caller's seconds is assigned only after success, so a failure leaves it as it
  // was.
  getActualApertureTime(vi, value, count, caps, status);
  if (!result.take(status.code)) return result.code();
  seconds = value;
  return result.code();
}

}  // namespace

// Puts the table held in QXDMM_ATTR_FUNCTION_SCALAR in place as the range table of the function
// attribute, and only then marks the device configuration dirty. If the table can't be read or
// stored, the callback returns before the dirty mark.
ViStatus operationModeWriteCallback(ViSession vi, ViSession io, ViConstString channel, ViAttr id, ViInt32 value) {
  tIviResult result;
  ViAddr table = nullptr;
  if (!result.take(Ivi_GetAttributeViAddr(vi, channel, QXDMM_ATTR_FUNCTION_SCALAR, 0, &table)) ||
      !result.take(Ivi_SetStoredRangeTablePtr(vi, QXDMM_ATTR_FUNCTION, static_cast<IviRangeTablePtr>(table)))) {
    return result.code();
  }
  result.take(deviceConfigDirtyWriteCallback(vi, io, channel, id, value));
  return result.code();
}

// Waveform mode is singled out ahead of the default check, so that it is reported as unsupported
// whatever the range table says about it.
ViStatus operationModeCheckCallback(ViSession vi, ViConstString channel, ViAttr id, ViInt32 value) {
  if (value == kOperationWaveform) return kFunctionNotSupported;
  return Ivi_DefaultCheckCallbackViInt32(vi, channel, id, value);
}

// The default check decides first, and only its kInvalidValue is looked at again. Auto zero 2,
// once refused there, is found in kLackedValues and becomes kFunctionNotSupported; a refused value
// without a row stays kInvalidValue, and success or another error passes through unchanged.
ViStatus lackedValueCheckCallback(ViSession vi, ViConstString channel, ViAttr id, ViInt32 value) {
  const ViStatus checked = Ivi_DefaultCheckCallbackViInt32(vi, channel, id, value);
  if (checked != kInvalidValue) return checked;
  for (const tLackedValue& lacked : kLackedValues) {
    if (lacked.id == id && lacked.value == value) return kFunctionNotSupported;
  }
  return checked;
}

// A change of function puts the input resistance back to 10 MOhm, so a choice made for the earlier
// function does not carry over, and does so without marking it as set by the user. The dirty mark
// and then the simulation-data flag follow, each only if the step before it succeeded.
ViStatus functionWriteCallback(ViSession vi, ViSession io, ViConstString channel, ViAttr id, ViInt32 value) {
  tIviResult result;
  if (!result.take(Ivi_SetAttributeViReal64(vi, channel, QXDMM_ATTR_INPUT_RESISTANCE, kOptionDontMarkAsSetByUser, k10MOhm)) ||
      !result.take(measurementConfigDirtyWriteCallback(vi, io, channel, id, value))) {
    return result.code();
  }
  result.take(Ivi_SetAttributeViInt32(vi, channel, QXDMM_ATTR_CHANGE_SIM_DATA, kOptionDontMarkAsSetByUser, 1));
  return result.code();
}

// The shared write gets apertureSeconds as its conversion. The check below passes the same one, so
// both judge a value by the same seconds.
ViStatus apertureTimeWriteCallback(ViSession vi, ViSession io, ViConstString channel, ViAttr id, ViReal64 value) {
  return writeApertureTime(vi, io, channel, id, value, apertureSeconds);
}

ViStatus apertureTimeCheckCallback(ViSession vi, ViConstString channel, ViAttr, ViReal64 value) {
  return checkApertureTime(vi, channel, value, apertureSeconds);
}

// Answers by device mode: 10 MOhm for AC volts, the stored value for DC volts, kNotGiven for the
// rest. In the DC case value is deliberately not written, so it must already hold the stored
// resistance on entry.
ViStatus inputResistanceReadCallback(ViSession vi, ViSession, ViConstString channel, ViAttr, ViReal64* value) {
  tIviResult result;
  const nQXDMMCAPS000::tDMMCaps* caps = nullptr;
  if (!result.take(readCapsRecord(vi, caps))) return result.code();
  nQXMDBG100::tStatus2 status;
  ViInt32 mode = 0;
  getViInt32AttrCmdValue(vi, channel, QXDMM_ATTR_FUNCTION, &mode, nullptr, status);
  if (!result.take(status.code)) return result.code();
  switch (caps->getModeConstantPosition(static_cast<uint32_t>(mode))) {
    case nQXDMMCAPS000::modePosition::kModeACVoltageACCouple:
      *value = k10MOhm;
      break;
    case nQXDMMCAPS000::modePosition::kModeDCVoltage:
      // The engine handed in the stored value.
      break;
    default:
      *value = kNotGiven;
      break;
  }
  return result.code();
}

ViStatus inputResistanceCheckCallback(ViSession vi, ViConstString channel, ViAttr id, ViReal64 value) {
  return checkInputResistance(vi, channel, id, value, kRule);
}

// With a fixed range the answer is that range itself. For temperature, or when the range holds one
// of the automatic markers, the range attribute says nothing about the range in use, and the
// separate actual value is read instead.
ViStatus autoRangeValueReadCallback(ViSession vi, ViSession, ViConstString channel, ViAttr, ViReal64* value) {
  tIviResult result;
  ViInt32 function = 0;
  ViReal64 range = 0.0;
  if (!result.take(readFunction(vi, channel, function)) ||
      !result.take(Ivi_GetAttributeViReal64(vi, channel, QXDMM_ATTR_RANGE, 0, &range))) {
    return result.code();
  }
  if (function == kFunctionTemperature || isAutomaticRange(range)) {
    result.take(Ivi_GetAttributeViReal64(vi, channel, QXDMM_ATTR_ACTUAL_AUTO_RANGE_VAL, 0, value));
  } else {
    *value = range;
  }
  return result.code();
}

ViStatus digitalPotWriteCallback(ViSession vi, ViSession, ViConstString, ViAttr, ViInt32 value) {
  // The marker for no change is let through before the range check and the engine lookup, so it
  // succeeds even in a session that has no engine.
  if (value == kPotentiometerUnchanged) return VI_SUCCESS;
  // The device takes a 16-bit word: a wider value is refused rather than
  // sent cut.
  if (value < 0 || value > kLargestPotentiometerSetting) return kInvalidValue;
  // From here the value is known to fit: without the check above, the cast to uint16_t would turn
  // 65536 into 0.
  tQXGEL* engine = getSessionQXGEL(vi);
  if (engine == nullptr) return kMissingObject;
  nQXMDBG100::tStatus2 status;
  uint8_t bytes[sizeof(uint16_t)] = {};
  // The block is laid over the local buffer, which holds exactly one 16-bit word; a longer
  // parameter needs a larger buffer. Packing and control share one status, whose code is the
  // result.
  nQXMRL100::tFixedSizeControlParameterBlock block(bytes, sizeof bytes);
  block.writeU16(static_cast<uint16_t>(value), status);
  engine->driverControl(kDigitalPotControl, &block, nullptr, status);
  return status.code;
}

}  // namespace nQXDMM220
