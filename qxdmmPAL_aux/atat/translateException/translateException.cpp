#include "atat/translateException/translateException.h"

#include <new>

#include "atat/translateException/Exception.h"
#include "mwivi/session/auxSessions.h"
#include "qxerr/tElaborationWriter.h"
#include "qxhtl/BasicString.h"
#include "qxrt/codes.h"
#include "qxrt/component.h"

namespace {

constexpr char kTranslateUnit[] = "includes/atat/translateException/translateException";
constexpr uint32_t kStandardExceptionLine = 74;
constexpr uint32_t kOtherExceptionLine = 87;

constexpr uint32_t kReportFlags = 0x0A;  // dynamic description, nested errors
constexpr char kNoDescription[] = "Could not retrieve error description.";

// The text of a failure that memory ran short for when no translation could
// be made (for the same reason): what ran short and what to do, in the
// words the plug-in uses for a shortage, made without memory.
constexpr char kNoMemoryDescription[] =
    "Reason: not enough memory was available to this process\nWhat to do: close sessions and programs that are "
    "not needed, or raise the process's memory limit (RLIMIT_AS, ulimit -v), and try again";

bool isMemoryCode(int32_t code) noexcept { return code == kOutOfMemoryError || code == qxrt::kMemoryFull; }

void recordStandardFailure(qxerr::Status& status, int32_t code, const char* errorConstant, uint32_t line,
                           const char* what) noexcept {
  if (!status.setError(code, {kTranslateUnit, line, qxrt::kComponent, errorConstant}, nullptr)) return;
  if (what == nullptr) return;
  tElaborationWriter writer(status);
  writer.addString("std_exception_what", what);
}

}  // namespace

void translateException(qxerr::Status& status) noexcept {
  try {
    throw;
  } catch (qxerr::ExceptionBase& failure) {
    status.mergeFromMove(failure.status, nullptr);
  } catch (const std::bad_alloc& failure) {
    recordStandardFailure(status, kOutOfMemoryError, "Errors::outOfMemoryError", kStandardExceptionLine,
                          failure.what());
  } catch (const std::exception& failure) {
    recordStandardFailure(status, kInternalSoftwareError, "Errors::internalSoftwareError", kStandardExceptionLine,
                          failure.what());
  } catch (...) {
    // No code of the library throws anything else, but an export must not
    // let it out either.
    recordStandardFailure(status, kInternalSoftwareError, "Errors::internalSoftwareError", kOtherExceptionLine,
                          nullptr);
  }
}

int32_t reportExceptionToIvi(qxerr::Status& status, mwivi::IviWrapperInterface& wrapper, mwivi::MxlWrapper& mxl,
                             int32_t language, uint32_t extraFlags) noexcept {
  translateException(status);
  qxhtl::String text;
  qxerr::Status own;
  try {
    mxl.prepare(status);
    mxl.translate(status, language, extraFlags | kReportFlags, text, own);
  } catch (...) {
    // A translation that throws has failed like one that reports it.
    if (!own.isError()) own.mergeCode(kInternalSoftwareError);
  }
  const char* elaboration =
      own.isError() && (isMemoryCode(status.code) || isMemoryCode(own.code)) ? kNoMemoryDescription : kNoDescription;
  if (!own.isError()) {
    if (text.size() > kLongestUnmarkedText) {
      char* characters = text.data();
      characters[kLongestUnmarkedText - 2] = '.';
      characters[kLongestUnmarkedText - 1] = '.';
      characters[kLongestUnmarkedText] = '.';
    }
    elaboration = text.c_str();
  }
  try {
    wrapper.Ivi_SetErrorInfo(VI_FALSE, status.code, 0, elaboration, 1);
  } catch (...) {
    // Recording is the last resort; there is nothing left to report to.
  }
  return status.code;
}

int32_t reportExportFailure(qxerr::Status& status, mwivi::IviWrapperInterface& wrapper,
                            mwivi::MxlWrapper& mxl) noexcept {
  int32_t language = 0;
  try {
    language = getLanguageAccessor().getLanguage(wrapper);
  } catch (...) {
    language = 0;
  }
  return reportExceptionToIvi(status, wrapper, mxl, language, kExportReportFlags);
}

int32_t reportExportFailure(qxerr::Status& status, mwivi::IviWrapperInterface& wrapper) noexcept {
  mwivi::MxlWrapper mxl;
  return reportExportFailure(status, wrapper, mxl);
}
