#include "qxpalu/sync.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <new>

#include "qxpalu/fork.h"
#include "qxpalu/memory.h"
#include "qxpalu/standin.h"
#include "qxpalu/testing.h"

struct tSyncObject {
  // Forks: one per object, waited on by the lock built on it, which a child
  // makes afresh with an object of its own (tRecursiveSyncLock).
  std::mutex mutex;
  std::condition_variable available;
  uint64_t signals = 0;
};

tSyncObject* syncOpen(int32_t* status) noexcept {
  void* memory = _memNewUsingCRT(sizeof(tSyncObject), 0, status);
  if (memory == nullptr) return nullptr;
  return new (memory) tSyncObject();
}

void syncClose(tSyncObject* object) noexcept {
  if (object == nullptr) return;
  object->~tSyncObject();
  _memDelete(object);
}

void syncWait(tSyncObject* object) noexcept {
  std::unique_lock<std::mutex> lock(object->mutex);
  object->available.wait(lock, [object] { return object->signals != 0; });
  --object->signals;
}

void syncSignal(tSyncObject* object) noexcept {
  {
    std::lock_guard<std::mutex> lock(object->mutex);
    ++object->signals;
  }
  object->available.notify_one();
}

namespace {

struct tSyncState {
  std::atomic<uint64_t> opens{0};
  std::atomic<uint64_t> closes{0};
  std::atomic<uint64_t> waits{0};
  std::atomic<uint64_t> releases{0};
  std::atomic<int32_t> openFailure{0};
  std::atomic<uint32_t> openFailures{0};
  std::atomic<int32_t> waitFailure{0};
  std::atomic<uint32_t> waitFailures{0};
  std::atomic<bool> eventsHidden{false};
};

// Kept on malloc, like every stand-in record, so that they never count as
// blocks of the code under test.
struct tOpenRecord {
  uint64_t sequence;
  iSync::tParam param;
  qxpalu_standin::tText name;
  bool opened;
};

struct tSyncRecords {
  tPalForkMutex mutex{"lock and event records"};
  qxpalu_standin::tVector<tOpenRecord> opens;
  qxpalu_standin::tVector<qxpalu_test::tSyncWait> waits;
};

tSyncRecords& records() {
  static tSyncRecords* r = qxpalu_standin::createImmortal<tSyncRecords>();
  return *r;
}

// Made when the library loads: its lock is registered then (qxpalu/fork.h),
// and no fork finds it half made.
[[maybe_unused]] const bool gMadeAtLoad = (records(), true);

// A record that memory is too short to keep is lost.
void recordOpen(const iSync::tParam& param, bool opened) noexcept {
  if (!qxpalu_standin::recording()) return;
  qxpalu_standin::ranShort([&] {
    tSyncRecords& r = records();
    std::lock_guard<tPalForkMutex> lock(r.mutex);
    r.opens.push_back(tOpenRecord{qxpalu_standin::nextEventSequence(), param,
                                  qxpalu_standin::tText(param.name != nullptr ? param.name : ""), opened});
  });
}

void recordWait(uint32_t timeout) noexcept {
  if (!qxpalu_standin::recording()) return;
  qxpalu_standin::ranShort([&] {
    tSyncRecords& r = records();
    std::lock_guard<tPalForkMutex> lock(r.mutex);
    r.waits.push_back(qxpalu_test::tSyncWait{qxpalu_standin::nextEventSequence(), timeout});
  });
}

tSyncState gSync;

// Uses up one injected failure; 0 when none is left.
int32_t takeInjected(std::atomic<uint32_t>& left, const std::atomic<int32_t>& code) {
  uint32_t n = left.load();
  while (n != 0) {
    if (left.compare_exchange_weak(n, n - 1)) return code.load();
  }
  return 0;
}

void mergeInto(int32_t& status, int32_t code) {
  if ((status == 0 && code != 0) || (code < 0 && status > 0)) status = code;
}

// Every fork holds every open lock (qxpalu/fork.h): it waits for a holder to
// release it, so a child finds each lock free.
class tLock final : public iSync {
 public:
  tLock() noexcept { palRegisterForkHandlers(_forkHandlers); }
  ~tLock() override { palUnregisterForkHandlers(_forkHandlers); }
  tLock(const tLock&) = delete;
  tLock& operator=(const tLock&) = delete;

  void wait(uint32_t timeout, int32_t& status) override {
    if (status < 0) return;
    gSync.waits.fetch_add(1);
    recordWait(timeout);
    int32_t injected = takeInjected(gSync.waitFailures, gSync.waitFailure);
    if (injected != 0) {
      mergeInto(status, injected);
      return;
    }
    std::unique_lock<std::mutex> lock(_mutex);
    if (timeout == kWaitForever) {
      _free.wait(lock, [this] { return !_taken; });
    } else if (!_free.wait_for(lock, std::chrono::milliseconds(timeout), [this] { return !_taken; })) {
      mergeInto(status, kSyncTimedOut);
      return;
    }
    _taken = true;
  }

  void release(int32_t& status) override {
    gSync.releases.fetch_add(1);
    if (!releaseTaken()) mergeInto(status, kSyncNotHeld);
  }

  static void* operator new(size_t size, int32_t* status) noexcept { return _memNewUsingCRT(size, 0, status); }
  static void operator delete(void* p) noexcept { _memDelete(p); }
  static void operator delete(void* p, int32_t*) noexcept { _memDelete(p); }

 private:
  // False when the lock was free.
  bool releaseTaken() noexcept {
    {
      std::lock_guard<std::mutex> lock(_mutex);
      if (!_taken) return false;
      _taken = false;
    }
    _free.notify_one();
    return true;
  }

  static void holdForFork(void* self) noexcept {
    auto* l = static_cast<tLock*>(self);
    std::unique_lock<std::mutex> lock(l->_mutex);
    l->_free.wait(lock, [l] { return !l->_taken; });
    l->_taken = true;
  }
  static bool tryHoldForFork(void* self) noexcept {
    auto* l = static_cast<tLock*>(self);
    std::lock_guard<std::mutex> lock(l->_mutex);
    if (l->_taken) return false;
    l->_taken = true;
    return true;
  }
  static void releaseInParent(void* self) noexcept { static_cast<tLock*>(self)->releaseTaken(); }
  // The parent's waiters are not in the child, and one of them may have held
  // the mutex: the child starts with a mutex and a condition of its own.
  static void renewInChild(void* self) noexcept {
    auto* l = static_cast<tLock*>(self);
    new (&l->_mutex) std::mutex();
    new (&l->_free) std::condition_variable();
    l->_taken = false;
  }

  // Forks: a lock's own state, held only within wait and release; the fork
  // holds the lock itself (_forkHandlers).
  std::mutex _mutex;
  std::condition_variable _free;
  bool _taken = false;
  tPalForkHandlers _forkHandlers{&holdForFork, &tryHoldForFork, &releaseInParent, &renewInChild,
                                 this,         "platform locks"};
};

// The device loader's event, signalled for good: waits return at once.
class tNamedEvent final : public iSync {
 public:
  void wait(uint32_t timeout, int32_t& status) override {
    if (status < 0) return;
    gSync.waits.fetch_add(1);
    recordWait(timeout);
    mergeInto(status, takeInjected(gSync.waitFailures, gSync.waitFailure));
  }

  void release(int32_t&) override { gSync.releases.fetch_add(1); }

  static void* operator new(size_t size, int32_t* status) noexcept { return _memNewUsingCRT(size, 0, status); }
  static void operator delete(void* p) noexcept { _memDelete(p); }
  static void operator delete(void* p, int32_t*) noexcept { _memDelete(p); }
};

bool isLock(const iSync::tParam& p) {
  return p.kind == iSync::kLock && p.mode == iSync::kModeLock && p.flags == 0 && p.name == nullptr &&
         p.attributes == nullptr;
}

bool isNamedEvent(const iSync::tParam& p) {
  return p.kind == iSync::kLock && p.mode == iSync::kModeOpenNamedEvent && p.flags == iSync::kFlagsOpenNamedEvent &&
         p.name != nullptr && p.attributes == nullptr;
}

}  // namespace

iSync::~iSync() = default;

iSync* syncOpen(const iSync::tParam& param, int32_t* status) noexcept {
  int32_t injected = takeInjected(gSync.openFailures, gSync.openFailure);
  if (injected == 0 && !isLock(param) && !isNamedEvent(param)) injected = kSyncInvalidParameter;
  if (injected != 0) {
    recordOpen(param, false);
    if (status != nullptr) mergeInto(*status, injected);
    return nullptr;
  }
  iSync* object = nullptr;
  if (isLock(param)) {
    object = new (status) tLock();
  } else if (!gSync.eventsHidden.load() && std::strcmp(param.name, iSync::kDeviceLoaderEventName) == 0) {
    object = new (status) tNamedEvent();
  }
  recordOpen(param, object != nullptr);
  if (object != nullptr) gSync.opens.fetch_add(1);
  return object;
}

void syncClose(iSync* sync) noexcept {
  if (sync == nullptr) return;
  gSync.closes.fetch_add(1);
  delete sync;
}

namespace qxpalu_test {

void failSyncOpen(int32_t code, uint32_t times) {
  gSync.openFailure.store(code);
  gSync.openFailures.store(times);
}

void failSyncWait(int32_t code, uint32_t times) {
  gSync.waitFailure.store(code);
  gSync.waitFailures.store(times);
}

void hideNamedEvents(bool hidden) { gSync.eventsHidden.store(hidden); }

std::vector<tSyncOpen> syncOpens() {
  tSyncRecords& r = records();
  std::lock_guard<tPalForkMutex> lock(r.mutex);
  std::vector<tSyncOpen> result;
  for (const tOpenRecord& o : r.opens) {
    result.push_back(tSyncOpen{o.sequence, o.param.kind, o.param.mode, o.param.flags,
                               std::string(o.name.c_str(), o.name.size()), o.param.attributes != nullptr, o.opened});
  }
  return result;
}

std::vector<tSyncWait> syncWaits() {
  tSyncRecords& r = records();
  std::lock_guard<tPalForkMutex> lock(r.mutex);
  return std::vector<tSyncWait>(r.waits.begin(), r.waits.end());
}

void clearSyncRecords() {
  tSyncRecords& r = records();
  std::lock_guard<tPalForkMutex> lock(r.mutex);
  r.opens.clear();
  r.waits.clear();
}

tSyncCounters syncCounters() {
  return tSyncCounters{gSync.opens.load(), gSync.closes.load(), gSync.waits.load(), gSync.releases.load()};
}

}  // namespace qxpalu_test
