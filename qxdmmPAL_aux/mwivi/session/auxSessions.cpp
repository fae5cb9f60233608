#include "mwivi/session/auxSessions.h"

#include <pthread.h>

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
// of the construction, which is then done again by the next call.
template <class T>
struct tRegistryHolder {
  tRegistryHolder() : lockStatus(tFixedStatus::make()), registry(lockStatus) {
    tThrowIfFixedStatusFailedOnExit check(lockStatus);
  }
  tFixedStatus lockStatus;
  SessionRegistry<T> registry;
};

SessionRegistry<Session>& sessionRegistry() {
  tLoadTimeHold hold(kSessionRegistryMutex);
  static tRegistryHolder<Session> holder;
  return holder.registry;
}

struct tAccessorHolder {
  tAccessorHolder() : lockStatus(tFixedStatus::make()), accessor(&sessionRegistry(), jwLanguageFromHost(), lockStatus) {
    tThrowIfFixedStatusFailedOnExit check(lockStatus);
  }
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
  static tRegistryHolder<ImportExportSessionBase> holder;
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
