/*
 * Reports failed checks to an optional process-wide sink and to the trace stream. A report first
 * tests whether either wants it, then formats the message, calls the sink and writes one trace
 * line. One mutex guards the sink and its user pointer, so they change together.
 */
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "qxmdbg/tCheck.h"
#include "qxmdbg/tTrace.h"
#include "qxpalu/fork.h"

namespace nQXMDBG100 {

namespace {

tPalForkMutex gMutex{"check sink"};
constinit tCheckSink gSink = nullptr;
constinit void* gUser = nullptr;

const char* orEmpty(const char* text) { return text != nullptr ? text : ""; }

}  // namespace

void setCheckSink(tCheckSink sink, void* user) noexcept {
  std::lock_guard<tPalForkMutex> lock(gMutex);
  gSink = sink;
  gUser = user;
}

void traceCheckFailure(int32_t level, const char* check, const char* component, const char* file, int32_t line,
                       const char* format, ...) noexcept {
  tTrace& trace = tTrace::getInstance();
  {
    std::lock_guard<tPalForkMutex> lock(gMutex);
    if (gSink == nullptr && !trace.enabled()) return;
  }
  // The message goes on malloc: checks report trouble, often a shortage of
  // the platform allocator itself.
  char* message = nullptr;
  if (format != nullptr) {
    va_list args;
    va_start(args, format);
    // Measuring consumes its argument list, so it runs on a copy and leaves args for the real
    // formatting.
    va_list measure;
    va_copy(measure, args);
    int need = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    if (need >= 0) {
      message = static_cast<char*>(std::malloc(static_cast<size_t>(need) + 1));
      if (message != nullptr) std::vsnprintf(message, static_cast<size_t>(need) + 1, format, args);
    }
    va_end(args);
  }
  tCheckRecord record{level, orEmpty(check), orEmpty(message), orEmpty(component), orEmpty(file), line};
  {
    // The sink is read again because it may have changed during formatting. The record's pointers
    // are valid only during this call, so a sink must copy what it keeps.
    std::lock_guard<tPalForkMutex> lock(gMutex);
    if (gSink != nullptr) gSink(gUser, record);
  }
  trace.putPrefix(record.component, 0, record.file, static_cast<uint32_t>(line < 0 ? 0 : line), kCheckTraceLevel, 0)
      .put(record.check)
      .put(": ")
      .put(record.message)
      .endl();
  std::free(message);
}

}  // namespace nQXMDBG100
