#pragma once
// The error path of the library's exports: every export catches whatever its
// body throws and ends in reportExportFailure, which turns the exception into
// the export's status, translates it into text in the host's language and
// records code and text as the session's error information. Nothing throws
// out of it.

#include <cstdint>

#include "mwivi/iviwrapper/IviWrapperInterface.h"
#include "mwivi/iviwrapper/MxlWrapper.h"
#include "qxerr/Status.h"
#include "qxivi/codes.h"

inline constexpr int32_t kOutOfMemoryError = IVI_ERROR_OUT_OF_MEMORY;  // "Errors::outOfMemoryError"
inline constexpr int32_t kInternalSoftwareError = IVI_ERROR_BASE;      // "Errors::internalSoftwareError"

// The flags the exports pass to reportExceptionToIvi; no part of the
// translation reads them.
inline constexpr uint32_t kExportReportFlags = 0x40000000;

// Error information longer than this is marked, not cut: the characters at
// 1020 to 1022 become "...", the length stays.
inline constexpr size_t kLongestUnmarkedText = 1022;

// Inside a catch handler: records the exception in flight in `status`, under
// the merge rule (the first error wins). A qxerr::Exception gives its own
// status whole; std::bad_alloc 0xBFFA0056 and any other std::exception
// 0xBFFA0000, both with their "std_exception_what" text; anything else
// 0xBFFA0000 without it.
void translateException(qxerr::Status& status) noexcept;

// Inside a catch handler: translateException, then the status as text in
// `language` (flags extraFlags | 0x0A: dynamic description and nested
// errors), or, when that fails, "Could not retrieve error description." (for
// a failure memory ran short for, a fixed text of what ran short and what to
// do), marked beyond 1022 characters, recorded with Ivi_SetErrorInfo through
// `wrapper` (whose failure is ignored). Returns the status code.
int32_t reportExceptionToIvi(qxerr::Status& status, mwivi::IviWrapperInterface& wrapper, mwivi::MxlWrapper& mxl,
                             int32_t language, uint32_t extraFlags) noexcept;

// The export epilogue, inside a catch handler: reportExceptionToIvi in the
// language the process-wide accessor gives for `wrapper` (English when the
// accessor cannot be had), with kExportReportFlags. `wrapper` is the one of
// the export's session while its lock is held, else one of session 0.
int32_t reportExportFailure(qxerr::Status& status, mwivi::IviWrapperInterface& wrapper,
                            mwivi::MxlWrapper& mxl) noexcept;
int32_t reportExportFailure(qxerr::Status& status, mwivi::IviWrapperInterface& wrapper) noexcept;
