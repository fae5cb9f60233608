#pragma once
// Failed checks: a condition a library expected to hold did not, and it
// reports that without failing (a dependency's version check, for example).
//
// traceCheckFailure delivers one record {level, check text, message,
// component, file, line} to the check sink (tests capture it through
// qxmdbg/testing.h) and one line to the process-wide trace stream, at trace
// level kCheckTraceLevel, prefixed with component, file and line:
//   "<check text>: <message>"
// The message is formatted like printf. Nothing is formatted when neither a
// check sink nor a trace sink is set.

#include <cstdint>

#include "qxmdbg/export.h"

namespace nQXMDBG100 {

enum tCheckLevel : int32_t { kCheckWarning = 1, kCheckError = 2 };

// Trace level of the line a failed check writes.
inline constexpr int32_t kCheckTraceLevel = 50;

struct tCheckRecord {
  int32_t level;
  const char* check;  // e.g. "CHECK(palStatusIsNonfatal(status))"
  const char* message;
  const char* component;
  const char* file;
  int32_t line;
};

using tCheckSink = void (*)(void* user, const tCheckRecord& record);

QXMDBG_API void traceCheckFailure(int32_t level, const char* check, const char* component, const char* file,
                                  int32_t line, const char* format, ...) noexcept __attribute__((format(printf, 6, 7)));

// Replaces the check sink; used by tests and tools (qxmdbg/testing.h).
QXMDBG_API void setCheckSink(tCheckSink sink, void* user) noexcept;

}  // namespace nQXMDBG100
