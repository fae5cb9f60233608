#pragma once
// Synchronization objects of the platform layer.
//
// A counting object (tSyncObject) counts signals: syncSignal makes one available and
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

// Objects of the platform layer opened with syncOpen(param, &status): a lock
// or a named event.
//
// The system opens locks only with the parameters {kLock, kModeLock, 0, null,
// null}: a lock that starts free, unnamed, without attributes. wait takes the
// lock, blocking at most `timeout` ms (kWaitForever: no limit); a wait that
// times out gives kSyncTimedOut and takes nothing. Any thread may release a
// taken lock.
//
// A named event is opened with {kLock, kModeOpenNamedEvent,
// kFlagsOpenNamedEvent, name, null}. The platform knows one,
// kDeviceLoaderEventName, which its device loader has signalled: a wait on it
// returns at once and leaves it signalled; release does nothing. An event
// that does not exist opens as null and leaves the status untouched (tests
// can hide the known one, qxpalu/testing.h).
//
// Both report through an int32 status under the merge rule (the first error
// wins): wait does nothing on an error status; release always releases, so a
// caller that failed while holding the lock still gives it back, and
// releasing a free lock gives kSyncNotHeld.
class QXPALU_API iSync {
 public:
  struct tParam {
    uint32_t kind;
    uint32_t mode;
    uint32_t flags;
    const char* name;
    void* attributes;
  };
  static constexpr uint32_t kLock = 1;
  static constexpr uint32_t kModeLock = 0;
  static constexpr uint32_t kModeOpenNamedEvent = 3;
  static constexpr uint32_t kFlagsOpenNamedEvent = 13;
  static constexpr uint32_t kWaitForever = 0xFFFFFFFF;
  static constexpr const char* kDeviceLoaderEventName = "Device Loader Init Complete Event Name";

  virtual ~iSync();
  virtual void wait(uint32_t timeout, int32_t& status) = 0;
  virtual void release(int32_t& status) = 0;

 protected:
  iSync() noexcept = default;
};

inline constexpr int32_t kSyncNotHeld = -52003;
inline constexpr int32_t kSyncInvalidParameter = -52005;
inline constexpr int32_t kSyncTimedOut = -52007;

// Null on failure, with the code in `status` when one is given and it holds
// no error yet: -52000 when memory is short, kSyncInvalidParameter for
// parameters other than the ones above. A named event that does not exist is
// null with the status untouched.
QXPALU_API iSync* syncOpen(const iSync::tParam& param, int32_t* status) noexcept;
// Null is accepted. Nobody may wait on the object any more.
QXPALU_API void syncClose(iSync* sync) noexcept;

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
