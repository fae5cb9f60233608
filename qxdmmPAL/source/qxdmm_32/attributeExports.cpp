// Attribute access: the IVI engine's typed get, set and check under the
// user-call rules, the session lock, the interchange and coercion records,
// attribute validity, channel names, revisions, a few read-only queries and
// the restore of saved attributes.
#include <cstring>

#include "attributeRefusal.h"
#include "documentMarks.h"
#include "driverCommon/qxdmmAttributes.h"
#include "driverCommon/qxdmmCodes.h"
#include "driverCommon/qxdmmValues.h"
#include "exportFrame.h"
#include "measurementSupport.h"
#include "qxdmmPAL.h"
#include "qxivi/engine.h"
#include "qxmsg/messageLookup.h"
#include "qxstd/String.h"
#include "statusMapping.h"

namespace qxdmmPAL {
namespace {

// Revision texts are read into buffers of this size (the callers' buffers
// are 256 characters, as the IVI convention has them).
constexpr ViInt32 kRevisionBufferSize = 256;

// The null check of the exports that run outside the frame: false, with
// 0xBFFA000F recorded for `parameter`, for a null pointer.
bool pointerGiven(ViSession vi, const void* pointer, tParameter parameter, const char* text) noexcept {
  if (pointer != nullptr) return true;
  recordParameterRefusal(vi, kNullPointer, parameter, text);
  return false;
}

// A typed user-call get after its null check of `value` (the parameter
// `valueParameter`); a refusal names the attribute.
template <class T>
ViStatus userGet(const tExportSession& vi, ViConstString channel, ViAttr id, T* value, tParameter valueParameter,
                 ViStatus (*get)(ViSession, ViConstString, ViAttr, ViInt32, T*)) noexcept {
  if (!pointerGiven(vi, value, valueParameter, "Null address for Value")) return kNullPointer;
  return nameAttributeRefusal(vi, channel, id, get(vi, channel, id, kOptionDirectUserCall, value));
}

// A string value to set or check: a null one is refused before the engine,
// which would take it for the empty text.
bool valueGiven(ViSession vi, ViConstString value, tParameter parameter) noexcept {
  return pointerGiven(vi, value, parameter, "Null address for Value");
}

// The lock functions' flag is VI_TRUE, VI_FALSE or absent: the engine takes
// any other value for VI_TRUE, so a flag never set would skip the lock.
bool flagGiven(ViSession vi, const ViBoolean* flag, tParameter parameter) noexcept {
  if (flag == nullptr || *flag == VI_TRUE || *flag == VI_FALSE) return true;
  recordParameterRefusal(vi, kInvalidValue, parameter, "Caller Has Lock is neither VI_TRUE nor VI_FALSE");
  return false;
}

// A failure of the lock functions, recorded: a handle that names no session
// for the thread, a lock this thread does not hold with what that means.
ViStatus recordLockFailure(const tExportSession& vi, ViStatus status) noexcept {
  if (status >= 0) return status;
  if (status == kInvalidSession) return withSessionRecorded(vi, status);
  const char* words =
      status == IVI_ERROR_LOCK_NOT_HELD
          ? "The calling thread does not hold the session's lock: nothing was unlocked. Unlock only a lock this "
            "thread took with qxdmmPAL_LockSession, and with the flag that call set."
          : nullptr;
  setIviErrorFromStatus(vi, status, words);
  return status;
}

// The engine's lookup of an attribute on a channel, as its typed set, check
// and get make it: 0, or the refusal, named as theirs are (an id the
// session does not know, a channel not valid for the attribute).
ViStatus checkAttributeOnChannel(const tExportSession& vi, ViConstString channel, ViAttr id) noexcept {
  ViBoolean cached = VI_FALSE;
  const ViStatus status = Ivi_AttributeIsCached(vi, channel, id, &cached);
  return status < 0 ? nameAttributeRefusal(vi, channel, id, status) : VI_SUCCESS;
}

// A user's set; one of the function, the operation mode, the range or the
// digits then settles the resolution's marks (settleResolutionMarks), under
// the session's lock. A range or digits set leaves nothing to settle but an
// absolute resolution the user set.
template <class T>
ViStatus userSet(ViSession vi, ViConstString channel, ViAttr id, T value,
                 ViStatus (*set)(ViSession, ViConstString, ViAttr, ViInt32, T)) noexcept {
  ViStatus status = set(vi, channel, id, kOptionDirectUserCall, value);
  if (status < 0) return status;
  const bool movesFunction = id == QXDMM_ATTR_FUNCTION || id == QXDMM_ATTR_OPERATION_MODE;
  const bool movesResolution = id == QXDMM_ATTR_RANGE || id == QXDMM_ATTR_RESOLUTION_DIGITS;
  if (!movesFunction &&
      !(movesResolution && Ivi_AttributeWasSetByUser(vi, "", QXDMM_ATTR_RESOLUTION_ABSOLUTE) == VI_TRUE)) {
    return status;
  }
  if (Ivi_LockSession(vi, nullptr) < 0) return status;
  const ViStatus settled = settleResolutionMarks(vi);
  Ivi_UnlockSession(vi, nullptr);
  return settled < 0 ? settled : status;
}

// Records a non-zero result, mapped, and returns it as mapped.
ViStatus mapNonZero(ViSession vi, ViStatus result) noexcept {
  if (result != 0) setIviErrorFromStatus(vi, result);
  return result;
}

// One read of an attribute into `value` as a frame step.
template <class T>
void readInto(tExportFrame& frame, ViAttr id, T* value,
              ViStatus (*get)(ViSession, ViConstString, ViAttr, ViInt32, T*)) noexcept {
  if (frame.running()) frame.take(get(frame.session(), nullptr, id, kOptionNone, value));
}

}  // namespace
}  // namespace qxdmmPAL

using namespace qxdmmPAL;

ViStatus qxdmmPAL_LockSession(ViSession vi, ViBoolean* callerHasLock) noexcept {
  if (!flagGiven(vi, callerHasLock, parameters::qxdmmPAL_LockSession["callerHasLock"])) return kInvalidValue;
  return recordLockFailure(vi, Ivi_LockSession(vi, callerHasLock));
}

ViStatus qxdmmPAL_UnlockSession(ViSession vi, ViBoolean* callerHasLock) noexcept {
  if (!flagGiven(vi, callerHasLock, parameters::qxdmmPAL_UnlockSession["callerHasLock"])) return kInvalidValue;
  return recordLockFailure(vi, Ivi_UnlockSession(vi, callerHasLock));
}

ViStatus qxdmmPAL_SetAttributeViInt32(ViSession vi, ViConstString channel, ViAttr id, ViInt32 value) noexcept {
  return nameAttributeRefusal(vi, channel, id, userSet(vi, channel, id, value, Ivi_SetAttributeViInt32));
}

ViStatus qxdmmPAL_SetAttributeViReal64(ViSession vi, ViConstString channel, ViAttr id, ViReal64 value) noexcept {
  return nameAttributeRefusal(vi, channel, id, userSet(vi, channel, id, value, Ivi_SetAttributeViReal64));
}

ViStatus qxdmmPAL_SetAttributeViString(ViSession vi, ViConstString channel, ViAttr id, ViConstString value) noexcept {
  if (!valueGiven(vi, value, parameters::qxdmmPAL_SetAttributeViString["value"])) return kNullPointer;
  return nameAttributeRefusal(vi, channel, id, Ivi_SetAttributeViString(vi, channel, id, kOptionDirectUserCall, value));
}

ViStatus qxdmmPAL_SetAttributeViBoolean(ViSession vi, ViConstString channel, ViAttr id, ViBoolean value) noexcept {
  return nameAttributeRefusal(vi, channel, id,
                              Ivi_SetAttributeViBoolean(vi, channel, id, kOptionDirectUserCall, value));
}

ViStatus qxdmmPAL_SetAttributeViSession(ViSession vi, ViConstString channel, ViAttr id, ViSession value) noexcept {
  return nameAttributeRefusal(vi, channel, id,
                              Ivi_SetAttributeViSession(vi, channel, id, kOptionDirectUserCall, value));
}

ViStatus qxdmmPAL_CheckAttributeViInt32(ViSession vi, ViConstString channel, ViAttr id, ViInt32 value) noexcept {
  return nameAttributeRefusal(vi, channel, id,
                              Ivi_CheckAttributeViInt32(vi, channel, id, kOptionDirectUserCall, value));
}

ViStatus qxdmmPAL_CheckAttributeViReal64(ViSession vi, ViConstString channel, ViAttr id, ViReal64 value) noexcept {
  return nameAttributeRefusal(vi, channel, id,
                              Ivi_CheckAttributeViReal64(vi, channel, id, kOptionDirectUserCall, value));
}

ViStatus qxdmmPAL_CheckAttributeViString(ViSession vi, ViConstString channel, ViAttr id, ViConstString value) noexcept {
  if (!valueGiven(vi, value, parameters::qxdmmPAL_CheckAttributeViString["value"])) return kNullPointer;
  return nameAttributeRefusal(vi, channel, id,
                              Ivi_CheckAttributeViString(vi, channel, id, kOptionDirectUserCall, value));
}

ViStatus qxdmmPAL_CheckAttributeViBoolean(ViSession vi, ViConstString channel, ViAttr id, ViBoolean value) noexcept {
  return nameAttributeRefusal(vi, channel, id,
                              Ivi_CheckAttributeViBoolean(vi, channel, id, kOptionDirectUserCall, value));
}

ViStatus qxdmmPAL_CheckAttributeViSession(ViSession vi, ViConstString channel, ViAttr id, ViSession value) noexcept {
  return nameAttributeRefusal(vi, channel, id,
                              Ivi_CheckAttributeViSession(vi, channel, id, kOptionDirectUserCall, value));
}

ViStatus qxdmmPAL_InvalidateAllAttributes(ViSession vi) noexcept {
  return withSessionRecorded(vi, Ivi_InvalidateAllAttributes(vi));
}

ViStatus qxdmmPAL_AttributeWasSetByUser(ViSession vi, ViConstString channel, ViAttr id) noexcept {
  // The engine answers VI_FALSE for a handle that names no session, an
  // attribute it does not know and a channel not valid for it alike: those
  // are refused first, as the typed get refuses them.
  tExportFrame frame(vi, tExportFrame::kWithoutRemoteCheck);
  if (!frame.running()) return frame.finish();
  const ViStatus refused = checkAttributeOnChannel(vi, channel, id);
  if (refused != VI_SUCCESS) {
    frame.keep(refused);
    frame.markRecorded();
    return frame.finish();
  }
  const ViBoolean set = countsAsSetByUser(vi, channel, id);
  frame.finish();
  return set;
}

ViStatus qxdmmPAL_ClearInterchangeWarnings(ViSession vi) noexcept {
  return withSessionRecorded(vi, Ivi_ClearInterchangeWarnings(vi));
}

ViStatus qxdmmPAL_ResetInterchangeCheck(ViSession vi) noexcept {
  return withSessionRecorded(vi, Ivi_ResetInterchangeCheck(vi));
}

ViStatus qxdmmPAL_GetAttributeViInt32(ViSession vi, ViConstString channel, ViAttr id, ViInt32* value) noexcept {
  return userGet(vi, channel, id, value, parameters::qxdmmPAL_GetAttributeViInt32["value"], Ivi_GetAttributeViInt32);
}

ViStatus qxdmmPAL_GetAttributeViReal64(ViSession vi, ViConstString channel, ViAttr id, ViReal64* value) noexcept {
  return userGet(vi, channel, id, value, parameters::qxdmmPAL_GetAttributeViReal64["value"], Ivi_GetAttributeViReal64);
}

ViStatus qxdmmPAL_GetAttributeViBoolean(ViSession vi, ViConstString channel, ViAttr id, ViBoolean* value) noexcept {
  return userGet(vi, channel, id, value, parameters::qxdmmPAL_GetAttributeViBoolean["value"],
                 Ivi_GetAttributeViBoolean);
}

ViStatus qxdmmPAL_GetAttributeViSession(ViSession vi, ViConstString channel, ViAttr id, ViSession* value) noexcept {
  return userGet(vi, channel, id, value, parameters::qxdmmPAL_GetAttributeViSession["value"],
                 Ivi_GetAttributeViSession);
}

ViStatus qxdmmPAL_GetAttributeViString(ViSession vi, ViConstString channel, ViAttr id, ViInt32 bufferSize,
                                       ViChar* value) noexcept {
  if (bufferSize != 0 && !pointerGiven(vi, value, parameters::qxdmmPAL_GetAttributeViString["value"],
                                       "Null address for Value with non-zero Buffer Size")) {
    return kNullPointer;
  }
  return nameAttributeRefusal(vi, channel, id,
                              Ivi_GetAttributeViString(vi, channel, id, kOptionDirectUserCall, bufferSize, value));
}

ViStatus qxdmmPAL_GetNextInterchangeWarning(ViSession vi, ViInt32 bufferSize, ViChar* warning) noexcept {
  if (bufferSize != 0 && !pointerGiven(vi, warning, parameters::qxdmmPAL_GetNextInterchangeWarning["warning"],
                                       "Null address for Warning String with non-zero Buffer Size")) {
    return kNullPointer;
  }
  return mapNonZero(vi, withSessionRecorded(vi, Ivi_GetNextInterchangeCheckString(vi, bufferSize, warning)));
}

ViStatus qxdmmPAL_GetNextCoercionRecord(ViSession vi, ViInt32 bufferSize, ViChar* record) noexcept {
  tExportFrame frame(vi);
  if (bufferSize != 0 && !frame.checkPointer(record, parameters::qxdmmPAL_GetNextCoercionRecord["record"],
                                             "Null address for Record with non-zero Buffer Size")) {
    return frame.finish();
  }
  if (frame.running()) {
    frame.keep(mapNonZero(vi, Ivi_GetNextCoercionString(vi, bufferSize, record)));
    frame.markRecorded();
  }
  return frame.finish();
}

ViStatus qxdmmPAL_GetViReal64Type(ViSession vi, ViReal64 value, ViInt32* type) noexcept {
  if (!pointerGiven(vi, type, parameters::qxdmmPAL_GetViReal64Type["type"], "Null address for Type")) {
    return kNullPointer;
  }
  ViStatus status = Ivi_GetViReal64Type(value, type);
  if (status >= 0) return VI_SUCCESS;
  return mapNonZero(vi, status);
}

ViStatus qxdmmPAL_IsAttributeValid(ViSession vi, ViConstString channel, ViAttr id, ViBoolean* valid) noexcept {
  tExportFrame frame(vi);
  frame.checkPointer(valid, parameters::qxdmmPAL_IsAttributeValid["valid"], "Null address for Valid");
  if (!frame.running()) return frame.finish();
  ViStatus status = Ivi_ValidateAttrForChannel(vi, channel, id);
  if (status == kAttributeNotSupported) {
    *valid = VI_FALSE;
    Ivi_ClearErrorInfo(vi);
    Ivi_ClearErrorInfo(0);
  } else if (status < 0) {
    frame.keep(status);
    frame.markRecorded();
  } else {
    // A warning still means the attribute is there.
    *valid = VI_TRUE;
  }
  return frame.finish();
}

ViStatus qxdmmPAL_GetChannelName(ViSession vi, ViInt32 index, ViInt32 bufferSize, ViChar* name) noexcept {
  tExportFrame frame(vi);
  constexpr auto& kParameters = parameters::qxdmmPAL_GetChannelName;
  if (bufferSize != 0 &&
      !frame.checkPointer(name, kParameters["name"], "Null address for Channel Name with non-zero Buffer Size")) {
    return frame.finish();
  }
  if (!frame.running()) return frame.finish();
  qxstd::string indexText;
  ViStatus status = getLocalizedMessage(vi, kMessageChannelIndex, indexText);
  if (status < 0) {
    frame.take(status);
    return frame.finish();
  }
  ViConstString channel = nullptr;
  status = Ivi_GetNthChannelString(vi, index, &channel);
  if (status < 0) {
    frame.failAtPosition(status, kParameters["index"], indexText.c_str());
    return frame.finish();
  }
  if (channel == nullptr) channel = "";
  size_t needed = std::strlen(channel) + 1;
  if (bufferSize == 0) {
    frame.keep(static_cast<ViStatus>(needed));
  } else if (bufferSize > 0 && static_cast<size_t>(bufferSize) < needed) {
    std::memcpy(name, channel, static_cast<size_t>(bufferSize) - 1);
    name[bufferSize - 1] = '\0';
    frame.keep(static_cast<ViStatus>(needed));
  } else {
    std::memcpy(name, channel, needed);
  }
  ViStatus result = frame.status();
  frame.keep(result > 0 ? VI_SUCCESS : result);
  frame.finish();
  return result;
}

ViStatus qxdmmPAL_revision_query(ViSession vi, ViChar* driverRevision, ViChar* instrumentRevision) noexcept {
  tExportFrame frame(vi);
  constexpr auto& kParameters = parameters::qxdmmPAL_revision_query;
  frame.checkPointer(driverRevision, kParameters["driverRevision"], "Null address for Driver Revision");
  frame.checkPointer(instrumentRevision, kParameters["instrumentRevision"], "Null address for Instrument Revision");
  if (!frame.running()) return frame.finish();
  frame.markRecorded();
  ViStatus status = mapNonZero(vi, Ivi_GetAttributeViString(vi, nullptr, IVI_ATTR_SPECIFIC_DRIVER_REVISION, kOptionNone,
                                                            kRevisionBufferSize, driverRevision));
  if (status >= 0) {
    status = mapNonZero(vi, Ivi_GetAttributeViString(vi, nullptr, IVI_ATTR_INSTRUMENT_FIRMWARE_REVISION, kOptionNone,
                                                     kRevisionBufferSize, instrumentRevision));
  }
  frame.keep(status);
  return frame.finish();
}

ViStatus qxdmmPAL_GetApertureTimeInfo(ViSession vi, ViReal64* apertureTime, ViInt32* units) noexcept {
  tExportFrame frame(vi);
  constexpr auto& kParameters = parameters::qxdmmPAL_GetApertureTimeInfo;
  frame.checkPointer(apertureTime, kParameters["apertureTime"], "Null address for Aperture Time");
  frame.checkPointer(units, kParameters["apertureTimeUnits"], "Null address for Aperture Time Units");
  readInto(frame, QXDMM_ATTR_APERTURE_TIME_UNITS, units, Ivi_GetAttributeViInt32);
  readInto(frame, QXDMM_ATTR_APERTURE_TIME, apertureTime, Ivi_GetAttributeViReal64);
  return frame.finish();
}

ViStatus qxdmmPAL_GetDigitsOfPrecision(ViSession vi, ViReal64* digits) noexcept {
  tExportFrame frame(vi);
  frame.checkPointer(digits, parameters::qxdmmPAL_GetDigitsOfPrecision["digits"], "Null address for Digits");
  readInto(frame, QXDMM_ATTR_RESOLUTION_DIGITS, digits, Ivi_GetAttributeViReal64);
  return frame.finish();
}

ViStatus qxdmmPAL_GetAutoRangeValue(ViSession vi, ViReal64* value) noexcept {
  tExportFrame frame(vi);
  frame.checkPointer(value, parameters::qxdmmPAL_GetAutoRangeValue["autoRangeValue"],
                     "Null address for Auto Range Value");
  readInto(frame, QXDMM_ATTR_AUTO_RANGE_VALUE, value, Ivi_GetAttributeViReal64);
  return frame.finish();
}

ViStatus qxdmmPAL_RevertAttributes(ViSession vi) noexcept { return revertAttributes(vi); }
