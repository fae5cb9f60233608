// Callbacks of single settings: function coercion, settle time, simulation.
#include "callback/callbacks.h"
#include "driverCommon/iviResult.h"
#include "driverCommon/qxdmmAttributes.h"
#include "driverCommon/qxdmmCodes.h"
#include "driverCommon/qxdmmValues.h"

namespace nQXDMM220 {

ViStatus functionCoerceCallback(ViSession, ViConstString, ViAttr, ViInt32 value, ViInt32* coerced) {
  if (coerced == nullptr) return kNullPointer;
  *coerced = value == kFunctionDiodeAlias ? kFunctionDiode : value;
  return VI_SUCCESS;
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
