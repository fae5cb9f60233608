#pragma once
// Helpers the stand-in libraries share for their own bookkeeping (tables,
// recordings, scripts) and for checks they make alike. Product code never
// includes this header.
//
// The stand-ins keep their records on malloc, off the platform allocator, so
// that injected allocation failures hit only what the code under test
// allocates. Running short of that memory throws std::bad_alloc out of the
// containers, the one way they can fail; every stand-in catches it at its
// API and reports its own out-of-memory status there (or, where an operation
// has no status, does without what it could not keep). Nothing throws out
// of a stand-in and nothing halts.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "qxpalu/export.h"
#include "qxpalu/memory.h"

namespace qxpalu_standin {

// Storage of the stand-ins' bookkeeping: malloc, or null when memory is
// short or a test refuses it (qxpalu_test::failBookkeeping). Freed with
// std::free.
QXPALU_API void* bookkeepingAllocate(size_t bytes) noexcept;

template <class T>
struct tMallocAllocator {
  using value_type = T;
  tMallocAllocator() noexcept = default;
  template <class U>
  tMallocAllocator(const tMallocAllocator<U>&) noexcept {}
  // Throws std::bad_alloc when memory is short.
  T* allocate(size_t n) {
    void* p = n <= SIZE_MAX / sizeof(T) ? bookkeepingAllocate(n * sizeof(T)) : nullptr;
    if (p == nullptr) throw std::bad_alloc();
    return static_cast<T*>(p);
  }
  void deallocate(T* p, size_t) noexcept { std::free(p); }
  template <class U>
  bool operator==(const tMallocAllocator<U>&) const noexcept {
    return true;
  }
};

template <class T>
using tVector = std::vector<T, tMallocAllocator<T>>;
using tText = std::basic_string<char, std::char_traits<char>, tMallocAllocator<char>>;
using tWideText = std::basic_string<wchar_t, std::char_traits<wchar_t>, tMallocAllocator<wchar_t>>;

// The library's one T, never destroyed, for tables that other libraries'
// exit handlers may still reach while the process ends. It lies in the
// library's own storage, so making it takes no memory that could run short;
// every call returns the same object (keep the pointer in a function-local
// static). A T whose constructor throws is made again by the next call.
template <class T>
T* createImmortal() noexcept(noexcept(T())) {
  alignas(T) static unsigned char storage[sizeof(T)];
  static T* const object = new (storage) T();
  return object;
}

// Runs `body` and tells whether the bookkeeping ran short inside it, for the
// caller to report; what the body changed before stays changed.
template <class Body>
bool ranShort(Body&& body) noexcept {
  try {
    body();
    return false;
  } catch (const std::bad_alloc&) {
    return true;
  }
}

// Whether the stand-ins record their events: off until a test switches it on
// (qxpalu_test::setRecording), so that a host that runs for days keeps no
// log. What a stand-in needs to work (live objects, scripts, images) does not
// depend on it.
QXPALU_API bool recording() noexcept;

// Process-wide order of the events the stand-ins record: every recorded event
// of every stand-in takes the next number, so tests can merge recordings.
QXPALU_API uint64_t nextEventSequence() noexcept;

// The precise counter's present value in nanoseconds, read without moving a
// test clock (qxpalu/testing.h); stand-ins stamp their recordings with it.
QXPALU_API uint64_t clockNow() noexcept;

// The version check the stand-ins' compareVersion exports make: a caller that
// wants versions desiredOldest to desiredCurrent of a library supporting
// oldest to current. A failure replaces `status`; a warning is kept unless
// the check fails; nothing happens on an error status.
inline void compareVersionRange(uint32_t desiredCurrent, uint32_t desiredOldest, uint32_t current, uint32_t oldest,
                                int32_t& status) noexcept {
  if (status < 0) return;
  int32_t result = 0;
  if (desiredCurrent < desiredOldest) {
    result = -50000;
  } else if (desiredCurrent < oldest) {
    result = -50253;
  } else if (desiredOldest > current) {
    result = -50252;
  }
  if (status == 0 || result != 0) status = result;
}

}  // namespace qxpalu_standin
