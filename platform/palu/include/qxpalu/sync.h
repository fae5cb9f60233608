#pragma once
// Synchronization objects of the platform layer.
//
// A synchronization object counts signals: syncSignal makes one available and
// syncWait blocks, without a time limit, until one is available and takes it.
// A signal given before anyone waits is kept. The object is allocated through
// the platform allocator, so syncOpen fails (null, -52000 in the status) when
// memory is short.

#include <atomic>
#include <cstdint>

#include "qxpalu/export.h"

struct tSyncObject;

// Null on failure; -52000 goes into `status` when one is given and it holds no
// error yet.
QXPALU_API tSyncObject* syncOpen(int32_t* status) noexcept;
// Null is accepted. Nobody may wait on the object any more.
QXPALU_API void syncClose(tSyncObject* object) noexcept;
QXPALU_API void syncWait(tSyncObject* object) noexcept;
QXPALU_API void syncSignal(tSyncObject* object) noexcept;

// A 32-bit word with atomic operations; every operation is sequentially
// consistent. The counting operations return the new value.
class tSyncAtomicU32 {
 public:
  constexpr explicit tSyncAtomicU32(uint32_t initial = 0) noexcept : _value(initial) {}
  tSyncAtomicU32(const tSyncAtomicU32&) = delete;
  tSyncAtomicU32& operator=(const tSyncAtomicU32&) = delete;

  uint32_t get() const noexcept { return _value.load(); }
  void set(uint32_t value) noexcept { _value.store(value); }
  uint32_t increment() noexcept { return _value.fetch_add(1) + 1; }
  uint32_t decrement() noexcept { return _value.fetch_sub(1) - 1; }
  // Stores `desired` when the word holds `expected`; true when it did.
  bool compareAndSwap(uint32_t expected, uint32_t desired) noexcept {
    return _value.compare_exchange_strong(expected, desired);
  }

 private:
  std::atomic<uint32_t> _value;
};
