#pragma once
// Starts and joins the library's threads. One owner uses an object: start,
// join and destruction never run concurrently on it. Codes go into a
// tFixedStatus under this library's component.

#include <pthread.h>

#include <cstdint>

#include "qxerr/tFixedStatus.h"
#include "qxrt/tThreadRunnable.h"

class tThreadController {
 public:
  tThreadController() noexcept;
  // A thread still running (never joined) is detached: it runs on and is
  // freed when it ends. The destructor never joins.
  virtual ~tThreadController();
  tThreadController(const tThreadController&) = delete;
  tThreadController& operator=(const tThreadController&) = delete;

  // Starts a thread named `name` (the kernel keeps 15 characters) that runs
  // `runnable`, which must outlive it. Priority > 0 asks for SCHED_RR at that
  // priority, otherwise SCHED_OTHER, never inherited from the caller.
  // -52016 while a started thread has not been joined; -52005 without a
  // runnable; -52008 when a thread call fails. Nothing else happens when the
  // status holds an error.
  void start(tThreadRunnable* runnable, int32_t priority, const char* name, tFixedStatus& status) noexcept;
  // start with priority 0, named after the component.
  void startNamed(tThreadRunnable* runnable, tFixedStatus& status) noexcept;
  // Waits for the started thread; nothing when none is running.
  void join() noexcept;

  bool running() const noexcept { return _running; }
  bool started() const noexcept { return _started; }

 private:
  pthread_t _thread;
  tThreadRunnable* _runnable;
  void* (*_entry)(void*);
  // The runnable and a copy of the name, owned until the new thread has
  // taken them: the thread never reads the controller, which may be gone.
  struct tStartBlock;
  tStartBlock* _name;
  bool _running;
  bool _started;
};
