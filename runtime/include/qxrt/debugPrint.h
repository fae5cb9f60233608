#pragma once
// The debug-print facility: a sink named "qxsdbg_printf" that writes to the
// standard error stream through two replaceable hooks, and its settings.

#include <pthread.h>

#include <cstdarg>
#include <cstddef>
#include <cstdint>

// Formats into a buffer of `size` bytes (initially vsnprintf).
using tDebugFormatHook = int (*)(char* buffer, size_t size, const char* format, va_list args);
// Writes a terminated text (initially to stderr with "%s").
using tDebugOutputHook = int (*)(const char* text);

// Each returns the hook it replaced; null restores the initial one.
tDebugFormatHook setDebugFormatHook(tDebugFormatHook hook) noexcept;
tDebugOutputHook setDebugOutputHook(tDebugOutputHook hook) noexcept;

inline constexpr size_t kDebugPrintBufferSize = 512;

// Formats into a 512-byte buffer (longer texts are cut to 511 characters) and
// passes it to the output hook.
void debugPrint(const char* format, ...) noexcept __attribute__((format(printf, 1, 2)));

class iDebugSink {
 public:
  virtual ~iDebugSink() = default;
  virtual void print(const char* text) noexcept = 0;
  // At most n characters of text.
  virtual void printCounted(const char* text, size_t n) noexcept = 0;
  virtual void flush() noexcept = 0;
  // As much of the destination's description as fits before the buffer's last
  // byte, which is always NUL; `length` gets the description's full length.
  virtual void describeDestination(char* buffer, size_t size, size_t* length) noexcept = 0;
  virtual bool isOpen() noexcept = 0;
  virtual void close() noexcept = 0;
  virtual const char* name() noexcept = 0;
};

class tPrintfDebugSink final : public iDebugSink {
 public:
  constexpr tPrintfDebugSink() noexcept = default;
  void print(const char* text) noexcept override;
  void printCounted(const char* text, size_t n) noexcept override;
  void flush() noexcept override {}
  void describeDestination(char* buffer, size_t size, size_t* length) noexcept override;
  bool isOpen() noexcept override { return true; }
  void close() noexcept override {}
  const char* name() noexcept override { return "qxsdbg_printf"; }
};

struct tDebugPrintSettings {
  explicit constexpr tDebugPrintSettings(iDebugSink* boundSink) noexcept : sink(boundSink) {}
  ~tDebugPrintSettings();
  tDebugPrintSettings(const tDebugPrintSettings&) = delete;
  tDebugPrintSettings& operator=(const tDebugPrintSettings&) = delete;

  iDebugSink* sink;
  uint8_t enabled = 1;  // cleared on destruction
  uint8_t flags[5] = {1, 0, 1, 1, 0};
  uint8_t cleared = 0;
  uint8_t reserved = 0;
  uint8_t initialised = 0;
  uint8_t options[2] = {1, 1};
  int32_t level = 50;
  uint32_t word = 0;
  char inlineBuffer[64] = {};
  char* buffer = inlineBuffer;
  // Exists only while the settings are initialised.
  bool hasMutex = false;
  // Forks: part of the settings' layout; nothing locks it.
  pthread_mutex_t mutex = PTHREAD_MUTEX_INITIALIZER;
};

// This library's sink and the settings bound to it, built at load and
// destroyed at exit (settings first).
iDebugSink& debugSink() noexcept;
tDebugPrintSettings& debugPrintSettings() noexcept;

// Digits of `value` in `base` (2 to 36; 0-9 then upper-case letters) and a
// NUL; returns the position of the NUL. Another base writes only the NUL.
char* formatUnsigned(char* out, uint64_t value, uint32_t base) noexcept;
// As formatUnsigned, after "0x" for base 16 and after "<base>#" for any base
// other than 10 and 16.
char* formatUnsignedInBase(char* out, uint64_t value, uint32_t base) noexcept;
