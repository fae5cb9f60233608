#include <atomic>
#include <cstdlib>
#include <limits>
#include <new>
#include <shared_mutex>

#include "fork.h"
#include "frame.h"
#include "qxivi/testing.h"
#include "session.h"

namespace qxivi {
namespace {

struct Registry {
  // Forks: both held through gRegistryForkHandlers.
  std::shared_mutex mutex;
  std::unordered_map<ViSession, std::shared_ptr<Session>> sessions;
  ViSession next = 1;
  // Counts the removals; a thread's last lookup holds while it is unchanged
  // (handles are never reused).
  std::atomic<uint64_t> removals{0};

  // Forks: held through gRegistryForkHandlers, under the registry's.
  std::mutex tablesMutex;
  std::unordered_map<const IviRangeTable*, ViSession> tableOwners;
};

// Never destroyed: exit handlers of other libraries may still dispose of
// sessions after this library's static objects are gone. It lies in the
// library's own storage, so a library unloaded with no session open leaves
// nothing on the heap.
Registry& registry() {
  alignas(Registry) static unsigned char storage[sizeof(Registry)];
  static Registry* instance = new (storage) Registry;
  return *instance;
}

// When the library is unloaded (or the process ends) with no session and no
// range table left, the maps give back the storage they grew on the heap; the
// registry itself stays, empty, for exit handlers that still call in. A map
// whose lock another thread holds keeps its storage.
struct RegistryStorageRelease {
  ~RegistryStorageRelease() {
    Registry& r = registry();
    if (r.mutex.try_lock()) {
      if (r.sessions.empty()) decltype(r.sessions)().swap(r.sessions);
      r.mutex.unlock();
    }
    if (r.tablesMutex.try_lock()) {
      if (r.tableOwners.empty()) decltype(r.tableOwners)().swap(r.tableOwners);
      r.tablesMutex.unlock();
    }
  }
};
const RegistryStorageRelease gRegistryStorageRelease;

// A fork holds the registry's locks (the tables' one is taken under the
// registry's), so that a child's sessions find both free and the maps whole.
// The child's one thread makes the readers-writer lock afresh: it cannot
// release it for the thread that took it in the parent.
void holdRegistry(void*) noexcept {
  Registry& r = registry();
  r.mutex.lock();
  r.tablesMutex.lock();
}
bool tryHoldRegistry(void*) noexcept {
  Registry& r = registry();
  if (!r.mutex.try_lock()) return false;
  if (r.tablesMutex.try_lock()) return true;
  r.mutex.unlock();
  return false;
}
void releaseRegistryInParent(void*) noexcept {
  Registry& r = registry();
  r.tablesMutex.unlock();
  r.mutex.unlock();
}
void releaseRegistryInChild(void*) noexcept {
  Registry& r = registry();
  r.tablesMutex.unlock();
  new (&r.mutex) std::shared_mutex();
}

qxneutral::tForkHandlers gRegistryForkHandlers{&holdRegistry,           &tryHoldRegistry, &releaseRegistryInParent,
                                               &releaseRegistryInChild, nullptr,          "engine session registry"};

// Made and registered when the library loads, so that a fork never makes it.
const bool gRegistryMadeAtLoad = (registry(), forkList().add(gRegistryForkHandlers), true);

// The last session this thread found, kept without a reference so that a
// disposed session's memory still goes with its last engine call.
struct LastLookup {
  ViSession handle = 0;
  uint64_t removals = 0;
  std::weak_ptr<Session> session;
  ~LastLookup();
};

// Set once the thread's LastLookup is destroyed (exit handlers may still
// call in): no lookup uses it afterwards.
// The engine is linked, never opened later: its few bytes of thread data
// can be static.
__attribute__((tls_model("initial-exec"))) thread_local bool tLastLookupGone = false;
__attribute__((tls_model("initial-exec"))) thread_local LastLookup tLastLookup;

LastLookup::~LastLookup() { tLastLookupGone = true; }

}  // namespace

bool SessionLock::acquire() {
  std::thread::id me = std::this_thread::get_id();
  // Only the owner writes the depth of a held lock: no read-modify-write.
  if (_owner.load(std::memory_order_relaxed) == me) {
    _depth.store(_depth.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    return true;
  }
  std::unique_lock<std::mutex> hold(_mutex);
  if (_disposed) return false;
  _released.wait(hold, [this] { return _disposed || _depth.load(std::memory_order_relaxed) == 0; });
  if (_disposed) return false;
  _owner.store(me, std::memory_order_relaxed);
  _depth.store(1, std::memory_order_relaxed);
  return true;
}

bool SessionLock::release() {
  if (_owner.load(std::memory_order_relaxed) != std::this_thread::get_id()) return false;
  const uint32_t depth = _depth.load(std::memory_order_relaxed);
  if (depth > 1) {
    _depth.store(depth - 1, std::memory_order_relaxed);
    return true;
  }
  {
    std::lock_guard<std::mutex> hold(_mutex);
    _depth.store(0, std::memory_order_relaxed);
    _owner.store(std::thread::id(), std::memory_order_relaxed);
  }
  _released.notify_one();
  return true;
}

void SessionLock::dispose() {
  {
    std::lock_guard<std::mutex> hold(_mutex);
    _disposed = true;
    _depth.store(0, std::memory_order_relaxed);
    _owner.store(std::thread::id(), std::memory_order_relaxed);
  }
  _released.notify_all();
}

bool SessionLock::disposed() {
  std::lock_guard<std::mutex> hold(_mutex);
  return _disposed;
}

Session::~Session() {
  for (auto& entry : tables) unregisterTable(entry.first);
  for (void* block : blocks) std::free(block);
}

void Session::flushGraveyard() noexcept {
  deletedAttributes.clear();
  freedTables.clear();
}

std::shared_ptr<Session> findSession(ViSession vi) {
  Registry& r = registry();
  const bool remember = !tLastLookupGone && vi != 0;
  if (remember && tLastLookup.handle == vi &&
      tLastLookup.removals == r.removals.load(std::memory_order_acquire)) {
    if (std::shared_ptr<Session> s = tLastLookup.session.lock()) return s;
  }
  std::shared_lock<std::shared_mutex> hold(r.mutex);
  auto it = r.sessions.find(vi);
  if (it == r.sessions.end()) return nullptr;
  if (remember) {
    tLastLookup.handle = vi;
    tLastLookup.removals = r.removals.load(std::memory_order_relaxed);
    tLastLookup.session = it->second;
  }
  return it->second;
}

ViStatus registerSession(const std::shared_ptr<Session>& session) {
  Registry& r = registry();
  std::unique_lock<std::shared_mutex> hold(r.mutex);
  // Handle 0 means "no session"; after the last handle there is none to give.
  if (r.next == 0) return IVI_ERROR_OUT_OF_MEMORY;
  session->handle = r.next;
  r.sessions.emplace(r.next, session);
  ++r.next;
  return 0;
}

void unregisterSession(ViSession vi) noexcept {
  Registry& r = registry();
  std::unique_lock<std::shared_mutex> hold(r.mutex);
  r.sessions.erase(vi);
  r.removals.fetch_add(1, std::memory_order_release);
}

void registerTable(const IviRangeTable* table, ViSession owner) {
  Registry& r = registry();
  std::lock_guard<std::mutex> hold(r.tablesMutex);
  r.tableOwners.emplace(table, owner);
}

void unregisterTable(const IviRangeTable* table) noexcept {
  Registry& r = registry();
  std::lock_guard<std::mutex> hold(r.tablesMutex);
  r.tableOwners.erase(table);
}

ViSession tableOwner(const IviRangeTable* table) {
  Registry& r = registry();
  std::lock_guard<std::mutex> hold(r.tablesMutex);
  auto it = r.tableOwners.find(table);
  return it == r.tableOwners.end() ? 0 : it->second;
}

// A thread's record makes its room when the thread first records or reads
// an error; without memory then, a text is kept once it can be copied.
struct ThreadErrorRecord : ErrorRecord {
  ThreadErrorRecord() noexcept {
    try {
      elaboration.reserve(kErrorTextRoom);
    } catch (const std::bad_alloc&) {
      // No room yet.
    }
  }
};

ErrorRecord& threadErrorRecord() {
  thread_local ThreadErrorRecord record;
  return record;
}

ViStatus currentExceptionStatus() noexcept {
  try {
    throw;
  } catch (const std::bad_alloc&) {
    return IVI_ERROR_OUT_OF_MEMORY;
  } catch (...) {
    return IVI_ERROR_BASE;
  }
}

SessionAccess::SessionAccess(ViSession vi) : _session(findSession(vi)) {
  if (_session == nullptr || !_session->lock.acquire()) return;
  _locked = true;
  ++_session->callDepth;
}

SessionAccess::~SessionAccess() {
  if (!_locked) return;
  if (--_session->callDepth == 0) _session->flushGraveyard();
  // Fails harmlessly when a callback disposed of the session meanwhile.
  _session->lock.release();
}

}  // namespace qxivi

extern "C" ViUInt32 qxivi_testLiveSessionCount(void) {
  qxivi::Registry& r = qxivi::registry();
  std::shared_lock<std::shared_mutex> hold(r.mutex);
  return static_cast<ViUInt32>(r.sessions.size());
}
