#pragma once
// Sessions by IVI session handle (compared as unsigned; 0 is an ordinary
// key), each held through a shared pointer, under a readers/writer lock:
// lookups read, registration and removal write. A lookup hands out a
// reference of its own, so a removed session lives until its last user drops
// it.

#include <map>

#include "mwivi/session/synchronization.h"
#include "qxhtl/SharedPtr.h"
#include "qxivi/types.h"

namespace mwivi {

template <class T>
class SessionRegistryInterface {
 public:
  virtual ~SessionRegistryInterface() = default;
  virtual void add(ViSession key, const qxhtl::SharedPtr<T>& session) = 0;
  virtual void erase(ViSession key) = 0;
  virtual qxhtl::SharedPtr<T> get(ViSession key) = 0;
  virtual qxhtl::SharedPtr<T> find(ViSession key) = 0;
};

// 0xBFFA1190 "ivierrors::ERR_INVALID_SESSION_HANDLE" from the registry, with
// the translator block; thrown when a handle has no session.
[[noreturn]] void raiseInvalidSessionHandle();

template <class T>
class SessionRegistry : public SessionRegistryInterface<T> {
 public:
  // The lock's creation failures go into `lockStatus`; a registry whose lock
  // failed must not be used.
  explicit SessionRegistry(tFixedStatus& lockStatus) noexcept : _lock(lockStatus) {}

  // Stores a reference under `key` unless the key has a session already:
  // then that one stays and `session` is not stored. An exhausted heap
  // throws and changes nothing.
  void add(ViSession key, const qxhtl::SharedPtr<T>& session) override {
    tWriterHold hold(_lock);
    _sessions.try_emplace(key, session);
  }

  // Drops the registry's reference; an absent key changes nothing.
  void erase(ViSession key) override {
    qxhtl::SharedPtr<T> dropped;
    {
      tWriterHold hold(_lock);
      auto found = _sessions.find(key);
      if (found == _sessions.end()) return;
      dropped = found->second;
      _sessions.erase(found);
    }
    // `dropped` goes last, outside the lock: the session's destructor never
    // runs under the registry's lock.
  }

  // The session of `key`; raiseInvalidSessionHandle when there is none.
  qxhtl::SharedPtr<T> get(ViSession key) override {
    tReaderHold hold(_lock);
    qxhtl::SharedPtr<T> session = find(key);
    if (!session) raiseInvalidSessionHandle();
    return session;
  }

  // The session of `key`, or an empty pointer.
  qxhtl::SharedPtr<T> find(ViSession key) override {
    tReaderHold hold(_lock);
    auto found = _sessions.find(key);
    return found != _sessions.end() ? found->second : qxhtl::SharedPtr<T>();
  }

  // Around a fork (tReadersWriterLock): no registration or lookup is under
  // way while it is made, and the child finds the lock free.
  void beforeFork() noexcept { _lock.beforeFork(); }
  bool tryBeforeFork() noexcept { return _lock.tryBeforeFork(); }
  void afterForkInParent() noexcept { _lock.afterForkInParent(); }
  void afterForkInChild() noexcept { _lock.afterForkInChild(); }

  // Finds and erases under one writer hold, so of two racing removals only
  // one gets the session; an empty pointer when the key has none.
  qxhtl::SharedPtr<T> extract(ViSession key) {
    tWriterHold hold(_lock);
    auto found = _sessions.find(key);
    if (found == _sessions.end()) return {};
    qxhtl::SharedPtr<T> session = static_cast<qxhtl::SharedPtr<T>&&>(found->second);
    _sessions.erase(found);
    return session;
  }

 private:
  std::map<ViSession, qxhtl::SharedPtr<T>> _sessions;
  tReadersWriterLock _lock;
};

}  // namespace mwivi
