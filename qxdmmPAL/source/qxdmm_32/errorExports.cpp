// The error information the exports record, and the texts of status codes:
// from the driver's message service in the session's language, and, for a
// code the service does not know, from the family driver.
#include <cstring>

#include "driverCommon/qxdmmCodes.h"
#include "driverCommon/qxdmmValues.h"
#include "exportFrame.h"
#include "privateObjects.h"
#include "processLanguage.h"
#include "qxdmmPAL.h"
#include "qxerr/tFixedStatus.h"
#include "qxivi/engine.h"
#include "qxmdbg/tStatus2.h"
#include "qxmsai/statusString.h"
#include "qxmsg/describeStatusCode.h"
#include "qxmsg/messageLookup.h"
#include "qxrt/codes.h"
#include "qxrt/nString.h"
#include "qxsidl/errorText.h"
#include "sessionSteps.h"
#include "setupElaboration.h"
#include "statusMapping.h"

namespace qxdmmPAL {

namespace {

constexpr char kDriverPrefix[] = "qxDMM";
constexpr ViInt32 kErrorMessageSize = 256;
// The buffer of a recorded elaboration.
constexpr size_t kElaborationSize = 1024;

// The language of the texts: the session's, else the process's.
int32_t textLanguage(ViSession session) {
  int32_t language = 0;
  if (session != 0 && getSessionLanguage(session, language) >= 0) return language > 5 ? 0 : language;
  return messageTableLanguage(processLanguageIndex());
}

void copyCut(ViChar* buffer, ViInt32 size, const char* text, size_t length) {
  size_t copied = length < static_cast<size_t>(size) - 1 ? length : static_cast<size_t>(size) - 1;
  std::memcpy(buffer, text, copied);
  buffer[copied] = '\0';
}

// A lookup that ran short of memory: it says nothing of the catalogue.
bool ranShortOfMemory(int32_t result) { return result == qxrt::kMemoryFull || result == kStatus2MemoryFull; }

// Whether the driver's message catalogue can be read: a text it always holds
// is found, or its lookup ran short of memory.
bool catalogueReadable(int32_t language) {
  qxstd::string text;
  const int32_t result = getMessageText(kMessageInternalError, language < 0 ? 0 : language, kDriverPrefix, text);
  return result >= 0 || ranShortOfMemory(result);
}

// No text for the code because the driver's message catalogue cannot be
// read: the call fails with the missing text's status, mapped and recorded
// with the catalogue looked in and what to do, which is also the caller's
// text.
ViStatus failWithoutCatalogue(ViSession session, int32_t message, ViInt32 size, ViChar* buffer) {
  ViStatus code = nQXMSAI100::kStatusStringNotFound;
  qxhtl::String text;
  describeMissingMessage(message, code, text);
  setIviErrorFromStatus(session, code, text.empty() ? nullptr : text.c_str());
  if (buffer != nullptr && size > 0) copyCut(buffer, size, text.c_str(), text.size());
  return code;
}

// A code's text into the caller's buffer (`bufferParameter`) of `size`
// bytes (`sizeParameter`; a size the export fixes is never below 0).
ViStatus getErrorMessageText(ViSession session, ViStatus code, ViInt32 size, ViChar* buffer, tParameter sizeParameter,
                             tParameter bufferParameter) {
  if (size < 0) return recordParameterRefusal(session, kInvalidValue, sizeParameter, "Buffer Size");
  if (buffer == nullptr && size != 0) {
    qxstd::string message;
    getLocalizedMessage(session, kMessageNullBuffer, message);
    return recordParameterRefusal(session, kNullPointer, bufferParameter, message.c_str());
  }
  int32_t language = textLanguage(session);
  if (size == 0) {
    // The size of no text: the catalogue gave none.
    constexpr int32_t kNoTextSize = 1;
    const int32_t needed = formatErrorMessage(session, code, language, kDriverPrefix, 0, nullptr);
    if (needed == kNoTextSize && !catalogueReadable(language)) {
      return failWithoutCatalogue(session, kMessageNotKnown, 0, nullptr);
    }
    return needed;
  }
  if (code == kIviError) {
    qxstd::string text;
    int32_t result = getMessageText(kMessageInternalError, language < 0 ? 0 : language, kDriverPrefix, text);
    if (result == nQXMSAI100::kStatusStringNotFound) {
      return failWithoutCatalogue(session, kMessageInternalError, size, buffer);
    }
    if (result < 0) return result;
    copyCut(buffer, size, text.c_str(), text.size());
    return VI_SUCCESS;
  }
  nQXMDBG100::tStatus2 status;
  qxstd::wstring wide;
  int32_t result = describeStatusCode(code, language, kDriverPrefix, wide, status);
  qxstd::string narrow;
  tFixedStatus fixed = tFixedStatus::make();
  nString::wideToNarrowOrUtf8(wide, narrow, codePageForLanguage(language), fixed);
  copyCut(buffer, size, narrow.c_str(), narrow.size());
  // A description that could not be made narrow left the buffer empty: a
  // call that gives no text does not succeed.
  if (fixed.isError() && result >= 0) return static_cast<ViStatus>(fixed.code);
  // Neither the catalogue nor the engine gave a text, not even the one for a
  // code without a text of its own: the family driver, whose texts come from
  // the same catalogue, knows no more. A description that memory ran short
  // for fails with the memory's code.
  if (narrow.empty() && ranShortOfMemory(result)) return result;
  if (narrow.empty() && !catalogueReadable(language)) {
    return failWithoutCatalogue(session, kMessageNotKnown, size, buffer);
  }
  // The service's text for a code it has none for is the description: the
  // code is unknown to it like an IVI code the engine does not know.
  if (result == nQXMSAI100::kStatusStringNotFound) result = kUnknownStatusCode;
  if (result != kUnknownStatusCode || session == 0) return result;
  // The message service does not know the code: the family driver may.
  const qxdmmSublibFuncs* table = nullptr;
  result = getSublibFuncs(session, &table);
  if (result != 0) return result;
  result = table->getErrorMessage != nullptr ? table->getErrorMessage(session, code, size, buffer)
                                             : kFunctionNotSupported;
  if (result != 0) setIviErrorFromStatus(session, result);
  return result;
}

// A text that could not be made for a reason of the runtime's or the status
// library's (memory ran short) fails with the driver's code for it,
// recorded.
ViStatus mappedTextFailure(ViSession session, ViStatus status) {
  if (status < 0 && mapStatus(status).primary != status) setIviErrorFromStatus(session, status);
  return status;
}

}  // namespace

void moveErrorToThread(ViSession session, bool replace) noexcept {
  if (session == 0) return;
  char elaboration[kElaborationSize] = "";
  Ivi_GetAttributeViString(session, nullptr, IVI_ATTR_ERROR_ELABORATION, kOptionNone, sizeof elaboration, elaboration);
  ViStatus primary = 0;
  ViStatus secondary = 0;
  char taken[kErrorMessageSize];
  Ivi_GetErrorInfo(session, &primary, &secondary, taken);
  if (primary == 0) return;
  Ivi_SetErrorInfo(0, replace ? VI_TRUE : VI_FALSE, primary, secondary, elaboration[0] != '\0' ? elaboration : nullptr);
}

tKeptThreadError::tKeptThreadError() noexcept {
  static_assert(sizeof _elaboration == kElaborationSize);
  Ivi_GetAttributeViInt32(0, nullptr, IVI_ATTR_PRIMARY_ERROR, kOptionNone, &_primary);
  Ivi_GetAttributeViInt32(0, nullptr, IVI_ATTR_SECONDARY_ERROR, kOptionNone, &_secondary);
  Ivi_GetAttributeViString(0, nullptr, IVI_ATTR_ERROR_ELABORATION, kOptionNone, sizeof _elaboration, _elaboration);
}

tKeptThreadError::~tKeptThreadError() {
  if (_primary == 0) {
    Ivi_ClearErrorInfo(0);
    return;
  }
  Ivi_SetErrorInfo(0, VI_TRUE, _primary, _secondary, _elaboration[0] != '\0' ? _elaboration : nullptr);
}

ViStatus refuseDescription(const tDescription& description) noexcept {
  if (description.size < 0) {
    return recordParameterRefusal(0, kInvalidValue, description.sizeParameter, "Description Size");
  }
  if (description.size > 0 && description.buffer == nullptr) {
    return recordParameterRefusal(0, kNullPointer, description.bufferParameter, "Null address for Description");
  }
  return VI_SUCCESS;
}

ViStatus describeFailure(ViStatus result, const tDescription& description) noexcept {
  if (result >= 0) return result;
  ViStatus recorded = 0;
  Ivi_GetAttributeViInt32(0, nullptr, IVI_ATTR_PRIMARY_ERROR, kOptionNone, &recorded);
  if (recorded != result) Ivi_SetErrorInfo(0, VI_TRUE, result, 0, nullptr);
  const ViStatus needed = qxdmmPAL_GetError(0, &result, 0, nullptr);
  if (description.size == 0) return result;
  if (needed > description.size) {
    // What fits, and the whole stays the thread's.
    tKeptThreadError whole;
    qxdmmPAL_GetError(0, &result, description.size, description.buffer);
    return result;
  }
  qxdmmPAL_GetError(0, &result, description.size, description.buffer);
  return result;
}

}  // namespace qxdmmPAL

using namespace qxdmmPAL;

ViStatus qxdmmPAL_error_query(ViSession vi, ViInt32* errorCode, ViChar* errorMessage) noexcept {
  constexpr auto& kParameters = parameters::qxdmmPAL_error_query;
  tExportFrame frame(vi);
  if (frame.checkPointer(errorCode, kParameters["errorCode"], "Null address for Error Code.") &&
      frame.checkPointer(errorMessage, kParameters["errorMessage"], "Null address for Error Message.") &&
      frame.running()) {
    *errorCode = 0;
  }
  return frame.finish();
}

// A code's text needs no session: a handle that names none gives the text in
// the process's language, as session 0 does.
ViStatus qxdmmPAL_error_message(ViSession vi, ViStatus statusCode, ViChar* message) noexcept {
  constexpr auto& kParameters = parameters::qxdmmPAL_error_message;
  const bool locked = vi != 0 && Ivi_LockSession(vi, nullptr) >= 0;
  const ViSession session = locked ? vi : 0;
  // The size is the buffer's, 256 characters, which the caller does not give.
  ViStatus status = mappedTextFailure(session, getErrorMessageText(session, statusCode, kErrorMessageSize, message,
                                                                   kParameters["message"], kParameters["message"]));
  if (locked) Ivi_UnlockSession(vi, nullptr);
  return status > 0 ? VI_SUCCESS : status;
}

ViStatus qxdmmPAL_GetErrorMessage(ViSession vi, ViStatus statusCode, ViInt32 bufferSize, ViChar* message) noexcept {
  constexpr auto& kParameters = parameters::qxdmmPAL_GetErrorMessage;
  const bool locked = vi != 0 && Ivi_LockSession(vi, nullptr) >= 0;
  const ViSession session = locked ? vi : 0;
  ViStatus status = mappedTextFailure(session, getErrorMessageText(session, statusCode, bufferSize, message,
                                                                   kParameters["bufferSize"], kParameters["message"]));
  if (locked) Ivi_UnlockSession(vi, nullptr);
  return status;
}

// The calls on a handle that names no session recorded their failures for
// the thread: GetError and GetErrorInfo take them from there, after their own
// failure, which an earlier one keeps second.
ViStatus qxdmmPAL_GetError(ViSession vi, ViStatus* errorCode, ViInt32 bufferSize, ViChar* description) noexcept {
  // Recorded behind an error already there, which stays to be read.
  if (description == nullptr && bufferSize != 0) {
    return recordParameterRefusal(vi, kNullPointer, parameters::qxdmmPAL_GetError["description"],
                                  "Null address for Description with non-zero Buffer Size");
  }
  const ViStatus result = qxsidl::getError(vi, errorCode, bufferSize, description, processLanguageIndex());
  if (result != kInvalidSession || vi == 0) return result;
  recordMissingSession(vi, result);
  return qxsidl::getError(0, errorCode, bufferSize, description, processLanguageIndex());
}

ViStatus qxdmmPAL_ClearError(ViSession vi) noexcept { return withSessionRecorded(vi, Ivi_ClearErrorInfo(vi)); }

ViStatus qxdmmPAL_ClearErrorInfo(ViSession vi) noexcept { return withSessionRecorded(vi, Ivi_ClearErrorInfo(vi)); }

ViStatus qxdmmPAL_GetErrorInfo(ViSession vi, ViStatus* primaryError, ViStatus* secondaryError,
                               ViChar* errorElaboration) noexcept {
  constexpr auto& kParameters = parameters::qxdmmPAL_GetErrorInfo;
  if (primaryError == nullptr) {
    return recordParameterRefusal(vi, kNullPointer, kParameters["primaryError"], "Null address for Primary Error");
  }
  if (secondaryError == nullptr) {
    return recordParameterRefusal(vi, kNullPointer, kParameters["secondaryError"], "Null address for Secondary Error");
  }
  const ViStatus result = Ivi_GetErrorInfo(vi, primaryError, secondaryError, errorElaboration);
  if (result != kInvalidSession || vi == 0) return result;
  recordMissingSession(vi, result);
  return Ivi_GetErrorInfo(0, primaryError, secondaryError, errorElaboration);
}
