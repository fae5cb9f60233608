#include "mwivi/session/auxSessions.h"

#include <pthread.h>

#include <atomic>

#include "atat/translateException/fixedStatusException.h"
#include "qxdynlib/dynload.h"
#include "qxmsg/hostLanguage.h"

namespace {

using impexp_auxTemplate::ImportExportSessionBase;
using mwivi::LanguageAccessor;
using mwivi::Session;
using mwivi::SessionRegistry;

// The mutexes that guard the construction of the three objects, each with
// the record of its creation.
struct tLoadTimeMutex {
  // Forks: held through its record in gLoadTimeForkHandlers.
  pthread_mutex_t mutex;
  tFixedStatus status;
  bool created;
};

enum tLoadTimeMutexIndex { kAccessorMutex, kSessionRegistryMutex, kAuxRegistryMutex, kLoadTimeMutexCount };

// Every fork holds each load-time mutex: no object is being built in a
// child's copy. The child's one thread makes the mutex afresh: it cannot
// release a priority-inheriting mutex that a thread id it does not have took.
void holdLoadTimeMutex(void* context) noexcept {
  auto* m = static_cast<tLoadTimeMutex*>(context);
  if (m->created) pthread_mutex_lock(&m->mutex);
}
bool tryHoldLoadTimeMutex(void* context) noexcept {
  auto* m = static_cast<tLoadTimeMutex*>(context);
  return !m->created || pthread_mutex_trylock(&m->mutex) == 0;
}
void releaseLoadTimeMutex(void* context) noexcept {
  auto* m = static_cast<tLoadTimeMutex*>(context);
  if (m->created) pthread_mutex_unlock(&m->mutex);
}
void renewLoadTimeMutex(void* context) noexcept {
  auto* m = static_cast<tLoadTimeMutex*>(context);
  if (m->created) m->created = mwivi::createRecursivePiMutex(m->mutex, m->status);
}

constexpr const char* kLoadTimeMutexNames[kLoadTimeMutexCount] = {"auxiliary language accessor construction",
                                                                  "auxiliary session registry construction",
                                                                  "auxiliary import/export registry construction"};

struct tLoadTimeMutexes {
  tLoadTimeMutexes() noexcept {
    for (int i = 0; i < kLoadTimeMutexCount; ++i) {
      tLoadTimeMutex& m = items[i];
      m.status = tFixedStatus::make();
      m.created = mwivi::createRecursivePiMutex(m.mutex, m.status);
      forkHandlers[i] = {&holdLoadTimeMutex,    &tryHoldLoadTimeMutex, &releaseLoadTimeMutex, &renewLoadTimeMutex, &m,
                         kLoadTimeMutexNames[i]};
      dynlibRegisterForkHandlers(forkHandlers[i]);
    }
  }
  ~tLoadTimeMutexes() {
    for (int i = kLoadTimeMutexCount; i-- > 0;) {
      dynlibUnregisterForkHandlers(forkHandlers[i]);
      if (items[i].created) pthread_mutex_destroy(&items[i].mutex);
    }
  }
  tLoadTimeMutexes(const tLoadTimeMutexes&) = delete;
  tLoadTimeMutexes& operator=(const tLoadTimeMutexes&) = delete;

  tLoadTimeMutex items[kLoadTimeMutexCount];
  qxneutral::tForkHandlers forkHandlers[kLoadTimeMutexCount];
};

// Built by whichever comes first, the initializer below or a first call; it
// outlives the objects it guards, which are built after it.
tLoadTimeMutex& loadTimeMutex(tLoadTimeMutexIndex index) noexcept {
  static tLoadTimeMutexes mutexes;
  return mutexes.items[index];
}

[[maybe_unused]] const bool gMutexesBuiltAtLoad = (loadTimeMutex(kAccessorMutex), true);

// Throws a failed mutex, else holds it for the caller's scope.
class tLoadTimeHold {
 public:
  explicit tLoadTimeHold(tLoadTimeMutexIndex index) : _mutex(loadTimeMutex(index)) {
    throwIfFixedStatusFailed(_mutex.status);
    pthread_mutex_lock(&_mutex.mutex);
  }
  ~tLoadTimeHold() { pthread_mutex_unlock(&_mutex.mutex); }
  tLoadTimeHold(const tLoadTimeHold&) = delete;
  tLoadTimeHold& operator=(const tLoadTimeHold&) = delete;

 private:
  tLoadTimeMutex& _mutex;
};

// A registry with the record of its lock; a failed lock is thrown at the end
// of the construction, which is then done again by the next call. While it
// lives it is published for the fork handlers below.
template <class T>
struct tRegistryHolder {
  explicit tRegistryHolder(std::atomic<SessionRegistry<T>*>& published)
      : lockStatus(tFixedStatus::make()), registry(lockStatus), _published(published) {
    tThrowIfFixedStatusFailedOnExit check(lockStatus);
    // A failed lock throws as the constructor ends: nothing to publish.
    if (!lockStatus.isError()) _published.store(&registry);
  }
  ~tRegistryHolder() { _published.store(nullptr); }
  tRegistryHolder(const tRegistryHolder&) = delete;
  tRegistryHolder& operator=(const tRegistryHolder&) = delete;

  tFixedStatus lockStatus;
  SessionRegistry<T> registry;

 private:
  std::atomic<SessionRegistry<T>*>& _published;
};

std::atomic<SessionRegistry<Session>*> gSessionRegistry{nullptr};
std::atomic<SessionRegistry<ImportExportSessionBase>*> gAuxRegistry{nullptr};
std::atomic<LanguageAccessor<Session>*> gLanguageAccessor{nullptr};

// Every fork holds the writer side of each registry and of the language
// accessor once built: no registration, lookup or language read is under way
// in a child's copy, whose lock the child makes afresh. An object is built
// under its load-time mutex, which a fork holds too; the record keeps the
// object whose lock it took.
template <class T>
struct tPublishedLock {
  tPublishedLock(std::atomic<T*>& object, const char* name) noexcept
      : published(object), handlers{&hold, &tryHold, &releaseInParent, &releaseInChild, this, name} {
    dynlibRegisterForkHandlers(handlers);
  }
  ~tPublishedLock() { dynlibUnregisterForkHandlers(handlers); }
  tPublishedLock(const tPublishedLock&) = delete;
  tPublishedLock& operator=(const tPublishedLock&) = delete;

  static void hold(void* context) noexcept {
    auto* self = static_cast<tPublishedLock*>(context);
    T* object = self->published.load();
    if (object != nullptr) object->beforeFork();
    self->held.store(object);
  }
  static bool tryHold(void* context) noexcept {
    auto* self = static_cast<tPublishedLock*>(context);
    T* object = self->published.load();
    if (object != nullptr && !object->tryBeforeFork()) return false;
    self->held.store(object);
    return true;
  }
  static void releaseInParent(void* context) noexcept {
    if (T* object = static_cast<tPublishedLock*>(context)->held.load()) object->afterForkInParent();
  }
  static void releaseInChild(void* context) noexcept {
    if (T* object = static_cast<tPublishedLock*>(context)->held.load()) object->afterForkInChild();
  }

  std::atomic<T*>& published;
  // The object whose lock the record's holder took: the published one, which
  // changes only under its load-time mutex.
  std::atomic<T*> held{nullptr};
  qxneutral::tForkHandlers handlers;
};

tPublishedLock<SessionRegistry<Session>> gSessionRegistryForkLock(gSessionRegistry, "auxiliary session registry");
tPublishedLock<SessionRegistry<ImportExportSessionBase>> gAuxRegistryForkLock(gAuxRegistry,
                                                                              "auxiliary import/export registry");
tPublishedLock<LanguageAccessor<Session>> gLanguageAccessorForkLock(gLanguageAccessor, "auxiliary language accessor");

SessionRegistry<Session>& sessionRegistry() {
  tLoadTimeHold hold(kSessionRegistryMutex);
  static tRegistryHolder<Session> holder(gSessionRegistry);
  return holder.registry;
}

struct tAccessorHolder {
  tAccessorHolder() : lockStatus(tFixedStatus::make()), accessor(&sessionRegistry(), jwLanguageFromHost(), lockStatus) {
    tThrowIfFixedStatusFailedOnExit check(lockStatus);
    if (!lockStatus.isError()) gLanguageAccessor.store(&accessor);
  }
  ~tAccessorHolder() { gLanguageAccessor.store(nullptr); }
  tAccessorHolder(const tAccessorHolder&) = delete;
  tAccessorHolder& operator=(const tAccessorHolder&) = delete;

  tFixedStatus lockStatus;
  LanguageAccessor<Session> accessor;
};

}  // namespace

LanguageAccessor<Session>& getLanguageAccessor() {
  tLoadTimeHold hold(kAccessorMutex);
  static tAccessorHolder holder;
  return holder.accessor;
}

SessionRegistry<ImportExportSessionBase>& auxSessionRegistry() {
  tLoadTimeHold hold(kAuxRegistryMutex);
  static tRegistryHolder<ImportExportSessionBase> holder(gAuxRegistry);
  return holder.registry;
}

tAuxSession auxLookupSession(ViSession vi) { return auxSessionRegistry().get(vi); }

tAuxSession auxRemoveSession(ViSession vi) {
  tAuxSession removed = auxSessionRegistry().extract(vi);
  if (!removed) mwivi::raiseInvalidSessionHandle();
  return removed;
}

void auxRegisterSession(const tAuxSession& session) {
  auxSessionRegistry().add(session->wrapper()->getSession(), session);
}
