#include "qxslid/SessionInformationManagerSingleton.h"

#include <pthread.h>

#include <atomic>
#include <new>

#include "forkGeneration.h"
#include "qxerr/Status.h"
#include "qxpalu/exitHandler.h"
#include "qxrt/codes.h"
#include "qxslid/AutoClose.h"
#include "qxslid/MutexCrossProcess.h"
#include "qxslid/ProcessChecker.h"
#include "qxslid/SessionInformationManager.h"
#include "qxslid/SessionInformationTable.h"
#include "slidStatus.h"
#include "threadMutex.h"

namespace qxslid {
namespace {

constexpr char kSource[] = "SessionInformationManagerSingleton";
constexpr char kStatusMemoryFullConstant[] = "nQXAPALS100_tStatus_kMemoryFull";
constexpr char kAutoCloseMutexName[] = "qxdmmPALSessionInformationAutoCloseManagerMutex";
constexpr uint32_t kSegmentLine = 94;
constexpr uint32_t kTableLine = 111;
constexpr uint32_t kAutoCloseMutexLine = 131;
constexpr uint32_t kAutoCloseManagerLine = 152;
constexpr uint32_t kManagerLine = 171;
constexpr tErrorSite kProcessMutexFailed{qxrt::kSoftwareFault, qxrt::kSoftwareFaultConstant, "synchronization", 61};
constexpr tErrorSite kDestroyed{qxrt::kSoftwareFault, qxrt::kSoftwareFaultConstant, kSource, 202};

struct tSingleton {
  // What the factories' copies of their name met at load; a copy that
  // failed is made again by the next creation.
  qxerr::Status namesAtLoad;
  ProcessCheckerLinux checker;
  CrossProcessAutoCloseThreadFactory channels;
  AutoCloseWatcherFactory watchers;
  AutoCloseRequesterFactory requesters;
  SessionInformationTable* table = nullptr;
  MutexCrossProcess* autoCloseMutex = nullptr;
  AutoCloseManager* autoCloseManager = nullptr;
  SessionInformationManager* manager = nullptr;
  // Forks: made afresh in a child (adoptAfterFork), which then builds the
  // table itself; held around the table's first building, which may load
  // the standard-directory table, so no fork could wait for it.
  pthread_mutex_t processMutex{};
  std::atomic<bool> processMutexCreated{false};
  std::atomic<uint32_t> generation{0};

  tSingleton() noexcept
      : channels(kSessionInformationName, kStateWordSize, namesAtLoad),
        watchers(kSessionInformationName, &channels, namesAtLoad),
        requesters(&channels) {
    processMutexCreated.store(initRecursiveMutex(processMutex));
    generation.store(forkGeneration());
  }

  // A process mutex that could not be made is made by the next call; the
  // adoption guard orders that against a child's adoption and other calls.
  bool ensureProcessMutex(qxerr::Status& status) noexcept {
    if (processMutexCreated.load(std::memory_order_acquire)) return true;
    tAdoptionGuard guard;
    if (!processMutexCreated.load(std::memory_order_relaxed)) {
      processMutexCreated.store(initRecursiveMutex(processMutex), std::memory_order_release);
    }
    if (processMutexCreated.load(std::memory_order_relaxed)) return true;
    recordError(status, kProcessMutexFailed);
    return false;
  }

  // A forked child may inherit the mutex held by a thread it does not have.
  void adoptAfterFork() noexcept {
    if (generation.load(std::memory_order_acquire) == forkGeneration()) return;
    tAdoptionGuard guard;
    if (generation.load(std::memory_order_relaxed) == forkGeneration()) return;
    processMutexCreated.store(initRecursiveMutex(processMutex), std::memory_order_release);
    generation.store(forkGeneration(), std::memory_order_release);
  }
};

alignas(tSingleton) unsigned char gStorage[sizeof(tSingleton)];
tSingleton* gSingleton = nullptr;
std::atomic<bool> gDestroyed{false};

// An object that could not be allocated: -52000 unless its own error is there.
bool creationFailed(qxerr::Status& status, uint32_t line) {
  if (!status.isError()) {
    recordError(status, {qxrt::kMemoryFull, kStatusMemoryFullConstant, kSource, line});
  }
  return false;
}

// Deletes an object whose construction reported an error; false.
template <class tObject>
bool discard(tObject*& object) {
  delete object;
  object = nullptr;
  return false;
}

// Creates the shared objects in order; false at the first failure, which is
// then in the status. A failure remembers nothing: the object that failed
// is deleted, those made before it stay (the table keeps its segment), and
// the next call goes on from there.
bool create(tSingleton& s, qxerr::Status& status) {
  if (!s.channels.ensureBaseName(kSessionInformationName, status) ||
      !s.watchers.ensureBaseName(kSessionInformationName, status)) {
    return creationFailed(status, kSegmentLine);
  }
  if (s.table == nullptr) {
    auto* segment = new GrowableSharedMemory(kSessionInformationName, status);
    if (segment == nullptr) return creationFailed(status, kSegmentLine);
    if (status.isError()) return discard(segment);
    s.table = new SessionInformationTable(segment);
    if (s.table == nullptr) {
      delete segment;
      return creationFailed(status, kTableLine);
    }
  }
  {
    ScopedLock guard(*s.table, status);
    if (!guard.locked()) return false;
    if (s.table->segment().size() < sizeof(uint32_t)) {
      s.table->segment().ensureSize(sizeof(uint32_t), status);
      s.table->setDataSize(0);
    }
  }
  if (status.isError()) return false;
  if (s.autoCloseMutex == nullptr) {
    s.autoCloseMutex = new MutexCrossProcess(kAutoCloseMutexName, status);
    if (s.autoCloseMutex == nullptr) return creationFailed(status, kAutoCloseMutexLine);
    if (status.isError()) return discard(s.autoCloseMutex);
  }
  if (s.autoCloseManager == nullptr) {
    s.autoCloseManager = new AutoCloseManager(kSessionInformationName, s.autoCloseMutex, &s.channels, &s.watchers,
                                              &s.requesters, status);
    if (s.autoCloseManager == nullptr) return creationFailed(status, kAutoCloseManagerLine);
    if (status.isError()) return discard(s.autoCloseManager);
  }
  s.manager = new SessionInformationManager(s.autoCloseManager, &s.checker, s.table, status);
  if (s.manager == nullptr) return creationFailed(status, kManagerLine);
  if (status.isError()) return discard(s.manager);
  return true;
}

void destroy(void*) {
  tSingleton* s = gSingleton;
  if (s == nullptr) return;
  gDestroyed.store(true, std::memory_order_release);
  if (s->processMutexCreated.load()) pthread_mutex_destroy(&s->processMutex);
  s->processMutexCreated.store(false);
  // The manager purges this process's records; the auto-close manager then
  // stops the remaining watchers.
  delete s->manager;
  s->manager = nullptr;
  delete s->autoCloseManager;
  s->autoCloseManager = nullptr;
  delete s->autoCloseMutex;
  s->autoCloseMutex = nullptr;
  delete s->table;
  s->table = nullptr;
  s->channels.releaseName();
  s->watchers.releaseName();
  s->~tSingleton();
  gSingleton = nullptr;
}

// Builds the record when the library loads, and ties its destruction to
// the library's exit.
const bool gBuilt = [] {
  gSingleton = new (gStorage) tSingleton();
  palRegisterExitHandler(&destroy, nullptr);
  return true;
}();

}  // namespace

SessionInformationManager* SessionInformationManagerSingleton::getInstance(qxerr::Status& status) noexcept {
  static_cast<void>(gBuilt);
  if (status.isError()) return nullptr;
  tSingleton* s = gSingleton;
  if (s == nullptr || gDestroyed.load(std::memory_order_acquire)) {
    recordError(status, kDestroyed);
    return nullptr;
  }
  s->adoptAfterFork();
  if (!s->ensureProcessMutex(status)) return nullptr;
  pthread_mutex_lock(&s->processMutex);
  if (s->manager == nullptr) create(*s, status);
  SessionInformationManager* manager = status.isError() ? nullptr : s->manager;
  pthread_mutex_unlock(&s->processMutex);
  return manager;
}

}  // namespace qxslid
