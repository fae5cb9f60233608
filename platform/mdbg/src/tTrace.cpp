#include "qxmdbg/tTrace.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>

#include "qxpalu/fork.h"
#include "qxpalu/memory.h"

namespace nQXMDBG100 {

namespace {

// Growable text on malloc: the line buffers belong to threads, not to the
// allocator whose failures the tests provoke. A failed growth drops the text
// that did not fit.
struct tText {
  char* data = nullptr;
  size_t length = 0;
  size_t capacity = 0;

  ~tText() { std::free(data); }

  bool makeRoom(size_t extra) {
    if (extra > SIZE_MAX / 2 - length) return false;
    size_t need = length + extra + 1;
    if (need <= capacity) return true;
    size_t grown = capacity < 128 ? 128 : capacity * 2;
    if (grown < need) grown = need;
    auto* p = static_cast<char*>(std::realloc(data, grown));
    if (p == nullptr) return false;
    data = p;
    capacity = grown;
    return true;
  }
  void append(const char* s, size_t n) {
    if (n == 0 || !makeRoom(n)) return;
    std::memcpy(data + length, s, n);
    length += n;
    data[length] = '\0';
  }
  void assign(const char* s) {
    length = 0;
    if (data != nullptr) data[0] = '\0';
    if (s != nullptr) append(s, std::strlen(s));
  }
  const char* c_str() const { return data != nullptr ? data : ""; }
};

// The line a thread is building. Prefix texts are copied: the caller's
// strings need not outlive the line.
struct tLine {
  tText text;
  tText component;
  tText file;
  bool hasPrefix = false;
  uint32_t version = 0;
  uint32_t line = 0;
  int32_t level = tTrace::kDefaultLevel;
  int32_t blockType = 0;

  void reset() {
    text.assign(nullptr);
    component.assign(nullptr);
    file.assign(nullptr);
    hasPrefix = false;
    version = 0;
    line = 0;
    level = tTrace::kDefaultLevel;
    blockType = 0;
  }
};

thread_local tLine gLine;

// The process-wide trace's state takes this one.
tPalForkMutex gProcessTraceMutex{"process trace"};

constexpr char kDigits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";

}  // namespace

struct tTrace::tState {
  explicit tState(tPalForkMutex* processWide = nullptr) noexcept : processWide(processWide) {}

  // The process-wide trace's mutex, which every fork holds; another trace's
  // own one.
  void lock() noexcept { processWide != nullptr ? processWide->lock() : own.lock(); }
  void unlock() noexcept { processWide != nullptr ? processWide->unlock() : own.unlock(); }

  // Forks: a trace object's own, which a child does not share with its
  // parent's threads unless it uses their trace object.
  std::mutex own;
  tPalForkMutex* processWide;
  std::atomic<tTraceSink> sink{nullptr};
  void* user = nullptr;  // guarded by lock()
};

iTraceable::~iTraceable() = default;

tTrace& tTrace::getInstance() noexcept {
  // Built in static storage and never destroyed, so threads that trace while
  // the process exits still find it.
  alignas(tTrace) static unsigned char storage[sizeof(tTrace)];
  alignas(tState) static unsigned char stateStorage[sizeof(tState)];
  static tTrace* instance = [] {
    auto* stream = new (storage) tTrace();
    if (stream->_state != nullptr) {
      stream->_state->~tState();
      _memDelete(stream->_state);
    }
    stream->_state = new (stateStorage) tState(&gProcessTraceMutex);
    return stream;
  }();
  return *instance;
}

namespace {

// Made when the library loads: its lock is registered then (qxpalu/fork.h),
// and no fork finds it half made.
[[maybe_unused]] const bool gMadeAtLoad = (tTrace::getInstance(), true);

}  // namespace

tTrace::tTrace(tTraceSink sink, void* user) noexcept : _state(nullptr) {
  void* block = _memNewUsingCRT(sizeof(tState), 0, nullptr);
  // Without its state the stream stays silent.
  if (block == nullptr) return;
  _state = new (block) tState();
  _state->sink.store(sink, std::memory_order_release);
  _state->user = user;
}

tTrace::~tTrace() {
  if (_state == nullptr) return;
  _state->~tState();
  _memDelete(_state);
}

bool tTrace::enabled() const noexcept {
  return _state != nullptr && _state->sink.load(std::memory_order_acquire) != nullptr;
}

void tTrace::setSink(tTraceSink sink, void* user) noexcept {
  if (_state == nullptr) return;
  std::lock_guard<tState> lock(*_state);
  _state->sink.store(sink, std::memory_order_release);
  _state->user = user;
}

tTrace& tTrace::putPrefix(const char* component, uint32_t version, const char* file, uint32_t line,
                          int32_t blockType) noexcept {
  return putPrefix(component, version, file, line, kDefaultLevel, blockType);
}

// A prefix in mid-line replaces the line's prefix fields and keeps its text.
tTrace& tTrace::putPrefix(const char* component, uint32_t version, const char* file, uint32_t line, int32_t level,
                          int32_t blockType) noexcept {
  if (!enabled()) return *this;
  tLine& current = gLine;
  current.component.assign(component);
  current.file.assign(file);
  current.hasPrefix = true;
  current.version = version;
  current.line = line;
  current.level = level;
  current.blockType = blockType;
  return *this;
}

tTrace& tTrace::put(const char* text) noexcept {
  if (!enabled() || text == nullptr) return *this;
  gLine.text.append(text, std::strlen(text));
  return *this;
}

tTrace& tTrace::put(iTraceable& object) noexcept {
  if (!enabled()) return *this;
  object.trace(*this);
  return *this;
}

tTrace& tTrace::putUnsigned(uint64_t value, int radix) noexcept {
  if (!enabled()) return *this;
  if (radix < 2 || radix > 36) radix = 10;
  char digits[64];
  size_t n = 0;
  do {
    digits[n++] = kDigits[value % static_cast<unsigned>(radix)];
    value /= static_cast<unsigned>(radix);
  } while (value != 0);
  char text[2 + sizeof digits];
  size_t length = 0;
  if (radix == 16) {
    text[length++] = '0';
    text[length++] = 'x';
  }
  while (n != 0) text[length++] = digits[--n];
  gLine.text.append(text, length);
  return *this;
}

tTrace& tTrace::putSigned(int64_t value, int radix) noexcept {
  if (!enabled()) return *this;
  if (value >= 0) return putUnsigned(static_cast<uint64_t>(value), radix);
  gLine.text.append("-", 1);
  return putUnsigned(0 - static_cast<uint64_t>(value), radix);
}

tTrace& tTrace::putf(const char* format, ...) noexcept {
  if (!enabled() || format == nullptr) return *this;
  tText& text = gLine.text;
  va_list args;
  va_start(args, format);
  va_list measure;
  va_copy(measure, args);
  int need = std::vsnprintf(nullptr, 0, format, measure);
  va_end(measure);
  if (need > 0 && text.makeRoom(static_cast<size_t>(need))) {
    std::vsnprintf(text.data + text.length, static_cast<size_t>(need) + 1, format, args);
    text.length += static_cast<size_t>(need);
  }
  va_end(args);
  return *this;
}

tTrace& tTrace::endl() noexcept {
  tLine& current = gLine;
  if (enabled()) {
    tTraceRecord record{current.hasPrefix ? current.component.c_str() : "",
                        current.version,
                        current.hasPrefix ? current.file.c_str() : "",
                        current.line,
                        current.level,
                        current.blockType,
                        current.text.c_str()};
    std::lock_guard<tState> lock(*_state);
    tTraceSink sink = _state->sink.load(std::memory_order_relaxed);
    if (sink != nullptr) sink(_state->user, record);
  }
  current.reset();
  return *this;
}

}  // namespace nQXMDBG100
