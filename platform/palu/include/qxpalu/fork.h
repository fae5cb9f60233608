#pragma once
// Fork handlers kept by the platform library, which stays loaded once loaded.
// A fork takes the load lock (libLockLoads) first, then runs every registered
// `before`, the last registered first; after the fork, in the parent or in
// the child, it runs every `after` of that side, the first registered first,
// and releases the load lock. So no library is loaded or unloaded while a
// fork holds the libraries' locks, and a child finds each lock free and what
// it guards whole, whatever the parent's other threads were doing.
//
// A library that links this one registers here rather than with
// pthread_atfork: the C library may run a handler of its own while another
// thread unloads the library that registered it. Registrations are made when
// a library loads and removed when it unloads; the record stays the
// registering library's, this library only links it into its list.
//
// A lock that a fork holds is one that code holds without loading or
// unloading a library (a fork waits for it holding the load lock), and whose
// holder calls into no library whose registrations come later.

#include <mutex>

#include "qxpalu/export.h"

struct tPalForkHandlers {
  void (*before)() noexcept;
  void (*afterInParent)() noexcept;
  void (*afterInChild)() noexcept;
  // The platform library's links.
  tPalForkHandlers* previous = nullptr;
  tPalForkHandlers* next = nullptr;
};

QXPALU_API void palRegisterForkHandlers(tPalForkHandlers& handlers) noexcept;
QXPALU_API void palUnregisterForkHandlers(tPalForkHandlers& handlers) noexcept;

// The handlers of one process-wide plain mutex, registered while the object
// lives (a namespace-scope object of the library that owns the mutex):
//
//   std::mutex& stateMutex() { return state().mutex; }
//   tPalForkGuard<stateMutex> gForkGuard;
//
// The child's one thread releases the copy that its forking thread took.
template <std::mutex& (*Lock)()>
class tPalForkGuard {
 public:
  tPalForkGuard() noexcept { palRegisterForkHandlers(_handlers); }
  ~tPalForkGuard() { palUnregisterForkHandlers(_handlers); }
  tPalForkGuard(const tPalForkGuard&) = delete;
  tPalForkGuard& operator=(const tPalForkGuard&) = delete;

 private:
  static void hold() noexcept { Lock().lock(); }
  static void release() noexcept { Lock().unlock(); }

  tPalForkHandlers _handlers{&hold, &release, &release};
};
