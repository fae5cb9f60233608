#pragma once
// The locks every fork holds, kept by the platform library, which stays
// loaded once loaded. A fork takes the load lock (libLockLoads) first, then
// the lock of every registered record, all together
// (qxneutral/forkList.h); after the fork, in the parent or in the child, it
// releases them and the load lock. So no library is loaded or unloaded while
// a fork holds the libraries' locks, and a child finds each lock free and
// what it guards whole, whatever the parent's other threads were doing.
//
// A library that links this one registers here rather than with
// pthread_atfork: the C library may run a handler of its own while another
// thread unloads the library that registered it. The record stays the
// registering library's, this library only links it into its list.
//
// A lock that a fork holds is one that code holds without loading or
// unloading a library: a fork waits for it holding the load lock.
//
// A process-wide lock of the libraries is a tPalForkMutex (or, where it is
// another kind of lock, a record of its own); a plain mutex is the
// exception, and says at its declaration why no fork needs to hold it.

#include <mutex>
#include <type_traits>

#include "qxneutral/forkList.h"
#include "qxpalu/exitHandler.h"
#include "qxpalu/export.h"

using tPalForkHandlers = qxneutral::tForkHandlers;

// A record whose storage ends before its library unloads is removed by its
// owner; removal waits for a fork under way.
QXPALU_API void palRegisterForkHandlers(tPalForkHandlers& handlers) noexcept;
QXPALU_API void palUnregisterForkHandlers(tPalForkHandlers& handlers) noexcept;
// A record of static storage: registered until `module`, the library that
// holds it, unloads, or the process exits (it is then not registered at all
// when that removal cannot be arranged). Call palRegisterForkHandlersOfThisLibrary.
QXPALU_API void palRegisterModuleForkHandlers(tPalForkHandlers& handlers, void* module) noexcept;

inline void palRegisterForkHandlersOfThisLibrary(tPalForkHandlers& handlers) noexcept {
  palRegisterModuleForkHandlers(handlers, &__dso_handle);
}

// A process-wide mutex that every fork holds: constructing it registers it
// until its library unloads. Static storage only (a namespace-scope object,
// a static member, or a member of a library's never-destroyed state), made
// when its library loads: a registration waits for a fork under way, and a
// static whose first initialization waits so would be left half made in the
// child. Its destructor does nothing, so code that runs while the process
// exits may still use it. The child's one thread releases the copy that its
// forking thread took.
class tPalForkMutex {
 public:
  // `name`: what the mutex guards, as tests name it (qxpalu_test::holdForkHeldLock).
  explicit tPalForkMutex(const char* name) noexcept
      : _handlers{&qxneutral::holdMutex,
                  &qxneutral::tryHoldMutex,
                  &qxneutral::releaseMutex,
                  &qxneutral::releaseMutex,
                  &_mutex,
                  name} {
    palRegisterForkHandlersOfThisLibrary(_handlers);
  }
  tPalForkMutex(const tPalForkMutex&) = delete;
  tPalForkMutex& operator=(const tPalForkMutex&) = delete;

  void lock() noexcept { _mutex.lock(); }
  bool try_lock() noexcept { return _mutex.try_lock(); }
  void unlock() noexcept { _mutex.unlock(); }

 private:
  // Forks: held through _handlers.
  std::mutex _mutex;
  tPalForkHandlers _handlers;
};

static_assert(std::is_trivially_destructible_v<std::mutex>, "a tPalForkMutex stays usable while the process exits");
