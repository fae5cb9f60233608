// Callbacks of single settings: function coercion, the input-resistance
// check, settle time, simulation.
#include "callback/callbacks.h"
#include "driverCommon/iviResult.h"
#include "driverCommon/qxdmmAttributes.h"
#include "driverCommon/qxdmmCodes.h"
#include "driverCommon/qxdmmValues.h"

namespace nQXDMM220 {

namespace {

// DC-volts ranges above this use the attenuated front end.
constexpr ViReal64 kHighestUnattenuatedRange = 10.0;
constexpr ViReal64 k10MOhm = 1e7;

}  // namespace

ViStatus functionCoerceCallback(ViSession, ViConstString, ViAttr, ViInt32 value, ViInt32* coerced) {
  if (coerced == nullptr) return kNullPointer;
  *coerced = value == kFunctionDiodeAlias ? kFunctionDiode : value;
  return VI_SUCCESS;
}

bool dcVoltsInputResistanceAllowed(ViReal64 range, ViReal64 coerced) {
  if (range == kAutoRangeOn || range == kAutoRangeOnce || range > kHighestUnattenuatedRange) {
    return coerced == k10MOhm;
  }
  return coerced >= k10MOhm;
}

ViStatus checkInputResistance(ViSession vi, ViConstString channel, ViAttr id, ViReal64 value,
                              const tInputResistanceRule& rule) {
  tIviResult result;
  if (!result.take(Ivi_DefaultCheckCallbackViReal64(vi, channel, id, value))) return result.code();
  ViInt32 function = 0;
  if (!result.take(Ivi_GetAttributeViInt32(vi, channel, QXDMM_ATTR_FUNCTION, 0, &function))) return result.code();
  if (!rule.judges(function)) return result.code();
  ViReal64 range = 0.0;
  if (!result.take(Ivi_GetAttributeViReal64(vi, channel, QXDMM_ATTR_RANGE, 0, &range))) return result.code();
  ViReal64 coerced = value;
  if (!result.take(Ivi_DefaultCoerceCallbackViReal64(vi, channel, id, value, &coerced))) return result.code();
  if (!rule.allows(function, range, coerced)) return kInvalidValue;
  return result.code();
}

ViStatus settleTimeWriteCallback(ViSession vi, ViSession io, ViConstString channel, ViAttr id, ViReal64 value) {
  tIviResult result;
  if (!result.take(Ivi_SetAttributeViReal64(vi, channel, QXDMM_ATTR_SETTLE_TIME_USED, 0, value))) {
    return result.code();
  }
  result.take(measurementConfigDirtyWriteCallback(vi, io, channel, id, value));
  return result.code();
}

ViStatus simulateCheckCallback(ViSession vi, ViConstString channel, ViAttr, ViBoolean value) {
  ViBoolean initial = VI_FALSE;
  const ViStatus r = Ivi_GetAttributeViBoolean(vi, channel, QXDMM_ATTR_INITIAL_SIMULATION_STATE, 0, &initial);
  if (r < 0) return r;
  if (initial != VI_FALSE && value == VI_FALSE) return kCannotLeaveSimulation;
  return r;
}

}  // namespace nQXDMM220
