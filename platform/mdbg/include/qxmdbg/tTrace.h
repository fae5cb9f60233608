#pragma once
// Trace stream of the status and trace library.
//
// A line is started by putPrefix, filled by put/putf and delivered by endl as
// one record {component, version, file, line, level, blockType, text} to the
// stream's sink. Each thread fills its own line buffer; whole lines are
// delivered under the stream's lock, so lines of two threads never interleave.
// Without a sink nothing is formatted.
//
// Text layout: put(integer, 10) writes the decimal form; put(integer, 16)
// writes "0x" and upper-case hexadecimal digits; other radices (2..36) write
// plain digits. Negative numbers write '-' and the magnitude in every radix.
// The stdout sink prints "[component file:line] text", or the text alone when
// the line has no prefix.

#include <cstdint>
#include <type_traits>

#include "qxmdbg/export.h"

namespace nQXMDBG100 {

class tTrace;

class QXMDBG_API iTraceable {
 public:
  virtual ~iTraceable();
  virtual void trace(tTrace& stream) = 0;
};

struct tTraceRecord {
  const char* component;  // "" when the line had no prefix
  uint32_t version;
  const char* file;
  uint32_t line;
  int32_t level;
  int32_t blockType;  // 1 opens a block, 0 continues, 2 closes
  const char* text;
};

using tTraceSink = void (*)(void* user, const tTraceRecord& record);

class QXMDBG_API tTrace {
 public:
  static constexpr int32_t kDefaultLevel = 100;

  // The process-wide stream; it has no sink until a test or tool gives it one.
  static tTrace& getInstance() noexcept;

  explicit tTrace(tTraceSink sink = nullptr, void* user = nullptr) noexcept;
  ~tTrace();
  tTrace(const tTrace&) = delete;
  tTrace& operator=(const tTrace&) = delete;

  bool enabled() const noexcept;

  tTrace& putPrefix(const char* component, uint32_t version, const char* file, uint32_t line,
                    int32_t blockType) noexcept;
  tTrace& putPrefix(const char* component, uint32_t version, const char* file, uint32_t line, int32_t level,
                    int32_t blockType) noexcept;
  tTrace& put(const char* text) noexcept;
  tTrace& put(iTraceable& object) noexcept;
  template <class T>
  requires std::is_integral_v<T> tTrace& put(T value, int radix = 10) noexcept {
    if constexpr (std::is_signed_v<T>)
      return putSigned(static_cast<int64_t>(value), radix);
    else
      return putUnsigned(static_cast<uint64_t>(value), radix);
  }
  tTrace& putf(const char* format, ...) noexcept __attribute__((format(printf, 2, 3)));
  tTrace& endl() noexcept;

  // Replaces the sink; used by tests and tools (see qxmdbg/testing.h).
  void setSink(tTraceSink sink, void* user) noexcept;

 private:
  tTrace& putSigned(int64_t value, int radix) noexcept;
  tTrace& putUnsigned(uint64_t value, int radix) noexcept;

  struct tState;
  tState* _state;
};

}  // namespace nQXMDBG100
