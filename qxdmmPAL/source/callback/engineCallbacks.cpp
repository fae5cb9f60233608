// Callbacks that reach the session's device engine.
#include "callback/callbacks.h"
#include "driverCommon/qxdmmAttributes.h"
#include "driverCommon/qxdmmCodes.h"
#include "gel/familySeam.h"
#include "gel/tQXGEL.h"

namespace nQXDMM220 {

namespace {

// QXDMM_ATTR_DATA_TRANSFER_MODE -1: the engine chooses.
constexpr ViInt32 kTransferModeAutomatic = -1;

}  // namespace

ViStatus dataTransferModeWriteCallback(ViSession vi, ViSession, ViConstString channel, ViAttr id, ViInt32 value) {
  // Returns before the engine lookup, so -1 succeeds even without an engine, and an engine keeps
  // the mode it was last given.
  if (value == kTransferModeAutomatic) return VI_SUCCESS;
  tQXGEL* engine = getSessionQXGEL(vi);
  if (engine == nullptr) return kMissingObject;
  nQXMDBG100::tStatus2 status;
  ViInt32 mode = 0;
  // Looks up the command value through the attribute, not through `value`; this relies on the new
  // value being stored before the callback runs. The same status then passes through the engine
  // call, and its code is the result.
  getViInt32AttrCmdValue(vi, channel, id, &mode, nullptr, status);
  engine->setDataTransferMode(static_cast<tQXGEL::tTransferMode>(mode), status);
  return status.code;
}

ViStatus extCalForceMeasWriteCallback(ViSession vi, ViSession, ViConstString, ViAttr, ViReal64 value) {
  tQXGEL* engine = getSessionQXGEL(vi);
  if (engine == nullptr) return kMissingObject;
  tExtCalValueQueue& queue = engine->getExtCalValueQueue();
  // A queue that has already failed is not pushed to; both cases give the same memory error.
  if (queue.failed() || !queue.push(value)) return kStatus2MemoryFull;
  return VI_SUCCESS;
}

ViStatus extCalForceMeasReadCallback(ViSession vi, ViSession, ViConstString, ViAttr, ViReal64* value) {
  if (value == nullptr) return kMissingObject;
  tQXGEL* engine = getSessionQXGEL(vi);
  if (engine == nullptr) return kMissingObject;
  tExtCalValueQueue& queue = engine->getExtCalValueQueue();
  // Tested before the pop, so that a failed queue is not mistaken for an empty one.
  if (queue.failed()) return kStatus2MemoryFull;
  // After writes of 1.5 and 2.5, three reads give 1.5, 2.5 and NaN, each with VI_SUCCESS.
  if (!queue.pop(*value)) *value = *Ivi_GetPtrToSpecialViReal64Value(IVI_VAL_TYPE_NAN);
  return VI_SUCCESS;
}

}  // namespace nQXDMM220
