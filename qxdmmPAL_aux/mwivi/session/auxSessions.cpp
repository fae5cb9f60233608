#include "mwivi/session/auxSessions.h"

#include <pthread.h>

#include <atomic>

#include "atat/translateException/fixedStatusException.h"
#include "qxmsg/hostLanguage.h"

namespace {

using impexp_auxTemplate::ImportExportSessionBase;
using mwivi::LanguageAccessor;
using mwivi::Session;
using mwivi::SessionRegistry;

// The mutexes that guard the construction of the three objects, each with
// the record of its creation.
struct tLoadTimeMutex {
  pthread_mutex_t mutex;
  tFixedStatus status;
  bool created;
};

enum tLoadTimeMutexIndex { kAccessorMutex, kSessionRegistryMutex, kAuxRegistryMutex, kLoadTimeMutexCount };

struct tLoadTimeMutexes {
  tLoadTimeMutexes() noexcept {
    for (tLoadTimeMutex& m : items) {
      m.status = tFixedStatus::make();
      m.created = mwivi::createRecursivePiMutex(m.mutex, m.status);
    }
  }
  ~tLoadTimeMutexes() {
    for (tLoadTimeMutex& m : items) {
      if (m.created) pthread_mutex_destroy(&m.mutex);
    }
  }
  tLoadTimeMutexes(const tLoadTimeMutexes&) = delete;
  tLoadTimeMutexes& operator=(const tLoadTimeMutexes&) = delete;

  tLoadTimeMutex items[kLoadTimeMutexCount];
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

// A fork holds the load-time mutexes, in the order the code nests them, then
// the writer side of each registry and of the language accessor built: no
// object is being built and no registration, lookup or language read is under
// way. The child's one thread makes the
// mutexes afresh: it cannot release a priority-inheriting mutex that a thread
// id it does not have took.
void beforeFork() noexcept {
  for (int i = 0; i < kLoadTimeMutexCount; ++i) {
    tLoadTimeMutex& m = loadTimeMutex(static_cast<tLoadTimeMutexIndex>(i));
    if (m.created) pthread_mutex_lock(&m.mutex);
  }
  if (SessionRegistry<Session>* registry = gSessionRegistry.load()) registry->beforeFork();
  if (SessionRegistry<ImportExportSessionBase>* registry = gAuxRegistry.load()) registry->beforeFork();
  if (LanguageAccessor<Session>* accessor = gLanguageAccessor.load()) accessor->beforeFork();
}

void afterForkInParent() noexcept {
  if (LanguageAccessor<Session>* accessor = gLanguageAccessor.load()) accessor->afterForkInParent();
  if (SessionRegistry<ImportExportSessionBase>* registry = gAuxRegistry.load()) registry->afterForkInParent();
  if (SessionRegistry<Session>* registry = gSessionRegistry.load()) registry->afterForkInParent();
  for (int i = kLoadTimeMutexCount; i-- > 0;) {
    tLoadTimeMutex& m = loadTimeMutex(static_cast<tLoadTimeMutexIndex>(i));
    if (m.created) pthread_mutex_unlock(&m.mutex);
  }
}

void afterForkInChild() noexcept {
  if (LanguageAccessor<Session>* accessor = gLanguageAccessor.load()) accessor->afterForkInChild();
  if (SessionRegistry<ImportExportSessionBase>* registry = gAuxRegistry.load()) registry->afterForkInChild();
  if (SessionRegistry<Session>* registry = gSessionRegistry.load()) registry->afterForkInChild();
  for (int i = 0; i < kLoadTimeMutexCount; ++i) {
    tLoadTimeMutex& m = loadTimeMutex(static_cast<tLoadTimeMutexIndex>(i));
    if (m.created) m.created = mwivi::createRecursivePiMutex(m.mutex, m.status);
  }
}

[[maybe_unused]] const int gForkHandlers = pthread_atfork(beforeFork, afterForkInParent, afterForkInChild);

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
