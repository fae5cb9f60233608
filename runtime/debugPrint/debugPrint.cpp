/*
 * Formats debug text into a fixed stack buffer and hands it to an output hook, which by default
 * writes to stderr. Both the formatting and the output step are atomic function pointers that can
 * be replaced at run time. The sink's print operations go through debugPrint, and the number
 * helpers write into buffers that the caller must make large enough.
 */
#include "qxrt/debugPrint.h"

#include <atomic>
#include <cstdio>
#include <cstring>

namespace {

int formatWithVsnprintf(char* buffer, size_t size, const char* format, va_list args) {
  return std::vsnprintf(buffer, size, format, args);
}

int writeToStderr(const char* text) { return std::fprintf(stderr, "%s", text); }

std::atomic<tDebugFormatHook> gFormatHook{formatWithVsnprintf};
std::atomic<tDebugOutputHook> gOutputHook{writeToStderr};

constexpr char kDestination[] = " --destination apal";

// The print operations cut at 511 characters anyway; a larger precision would
// only risk overflowing the int that printf reads it as.
constexpr size_t kMaxPrecision = kDebugPrintBufferSize - 1;

// Constant initialisation makes both objects usable before any dynamic initialiser runs.
constinit tPrintfDebugSink gSink;
constinit tDebugPrintSettings gSettings{&gSink};

}  // namespace

// Returns the hook that was in place so a caller can restore it; null brings back the default.
tDebugFormatHook setDebugFormatHook(tDebugFormatHook hook) noexcept {
  return gFormatHook.exchange(hook != nullptr ? hook : formatWithVsnprintf);
}

tDebugOutputHook setDebugOutputHook(tDebugOutputHook hook) noexcept {
  return gOutputHook.exchange(hook != nullptr ? hook : writeToStderr);
}

void debugPrint(const char* format, ...) noexcept {
  char buffer[kDebugPrintBufferSize];
  // A failing format hook must not send uninitialised bytes.
  buffer[0] = '\0';
  va_list args;
  va_start(args, format);
  gFormatHook.load()(buffer, sizeof buffer, format, args);
  va_end(args);
  // Ends the text even if a replaced format hook filled the whole buffer.
  buffer[sizeof buffer - 1] = '\0';
  gOutputHook.load()(buffer);
}

// The fixed "%s" keeps percent signs in the text from being read as conversions.
void tPrintfDebugSink::print(const char* text) noexcept { debugPrint("%s", text != nullptr ? text : ""); }

// Builds a precision format, such as "%.5s" for n = 5, so that text needs no terminator within its
// first n characters.
void tPrintfDebugSink::printCounted(const char* text, size_t n) noexcept {
  char format[32] = "%.";
  char* end = formatUnsigned(format + 2, n < kMaxPrecision ? n : kMaxPrecision, 10);
  end[0] = 's';
  end[1] = '\0';
  debugPrint(format, text != nullptr ? text : "");
}

void tPrintfDebugSink::describeDestination(char* buffer, size_t size, size_t* length) noexcept {
  constexpr size_t kLength = sizeof kDestination - 1;
  // Reports the full length, 19, even when the copy is cut: a size of 8 receives 7 characters and
  // the terminator.
  if (length != nullptr) *length = kLength;
  if (buffer == nullptr || size == 0) return;
  size_t n = size - 1 < kLength ? size - 1 : kLength;
  std::memcpy(buffer, kDestination, n);
  buffer[n] = '\0';
}

tDebugPrintSettings::~tDebugPrintSettings() {
  enabled = 0;
  if (initialised != 0 && hasMutex) {
    pthread_mutex_destroy(&mutex);
    hasMutex = false;
  }
  initialised = 0;
}

iDebugSink& debugSink() noexcept { return gSink; }

tDebugPrintSettings& debugPrintSettings() noexcept { return gSettings; }

char* formatUnsigned(char* out, uint64_t value, uint32_t base) noexcept {
  if (base < 2 || base > 36) {
    *out = '\0';
    return out;
  }
  // Base 2 needs the most digits, 64 for a 64-bit value. They are produced lowest first and then
  // copied out in reverse.
  char digits[64];
  size_t n = 0;
  do {
    uint32_t digit = static_cast<uint32_t>(value % base);
    digits[n++] = static_cast<char>(digit < 10 ? '0' + digit : 'A' + (digit - 10));
    value /= base;
  } while (value != 0);
  while (n != 0) *out++ = digits[--n];
  *out = '\0';
  return out;
}

// Base 10 has no prefix: 255 gives "255", "0xFF" in base 16 and "2#11111111" in base 2.
char* formatUnsignedInBase(char* out, uint64_t value, uint32_t base) noexcept {
  if (base == 16) {
    *out++ = '0';
    *out++ = 'x';
  } else if (base != 10) {
    out = formatUnsigned(out, base, 10);
    *out++ = '#';
  }
  return formatUnsigned(out, value, base);
}
