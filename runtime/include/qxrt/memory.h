#pragma once
// Allocation that never throws. Every allocation of a library that carries the
// runtime goes to the platform allocator; a failure is a null pointer that the
// caller turns into a status code.

#include <cstddef>
#include <cstdint>

#include "qxpalu/memory.h"

struct tFixedStatus;

// Container and text storage.
void* memAllocate(size_t size) noexcept;
void memFree(void* p) noexcept;

// `count` units of memAllocate scratch, freed when it goes; null data when
// the allocation failed.
template <class T>
struct tMemScratch {
  explicit tMemScratch(size_t count) noexcept : data(static_cast<T*>(memAllocate(count * sizeof(T)))) {}
  ~tMemScratch() { memFree(data); }
  tMemScratch(const tMemScratch&) = delete;
  tMemScratch& operator=(const tMemScratch&) = delete;
  T* data;
};

// Allocation step of code that reports into a tFixedStatus: nothing when the
// status holds an error; -52000 on failure.
void* allocateWithStatus(size_t size, tFixedStatus& status) noexcept;

// Receives the halt text first; intentionally empty.
void haltTrace(const char* format, ...) noexcept;
[[noreturn]] void haltWithMessage(const char* text) noexcept;
// The one halt of the runtime: a standard string would exceed its maximum length.
[[noreturn]] void haltOnStringLengthError() noexcept;

// Allocation with the platform's flag word and int32 status slot: null and a
// negative code in the slot on failure.
void* operator new(std::size_t size, tMemAllocationFlags flags, int32_t* status) noexcept;
void* operator new[](std::size_t size, tMemAllocationFlags flags, int32_t* status) noexcept;
void operator delete(void* p, tMemAllocationFlags flags, int32_t* status) noexcept;
void operator delete[](void* p, tMemAllocationFlags flags, int32_t* status) noexcept;
