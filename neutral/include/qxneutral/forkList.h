#pragma once
// The locks a fork holds: one list of records, each the handlers of one lock
// (or of locks its owner always takes together). Before a fork every
// record's lock is taken; after it each is released in the parent and left
// free in the child, whatever the parent's other threads were doing. The
// platform library keeps the list of every library that links it
// (qxpalu/fork.h); the auxiliary library's set and the engine stand-in,
// which link no platform library, keep one each of their own.
//
// The records are taken together, in no order among them: the fork waits for
// one busy lock at a time while it holds none of the others, then tries all
// of them again. So a thread that holds one record's lock while it waits for
// another's never keeps a fork waiting for good, whatever order the records
// came in. Adding a record waits for a fork under way: records are added when
// their library loads, not inside the first initialization of a static,
// which would be left half made in the child. A record is removed before its
// storage goes, and a removal waits for a fork under way too (the remover
// holds no lock of the list meanwhile: a library's unload, a lock's close).

#include <atomic>
#include <cstddef>
#include <cstring>
#include <mutex>

namespace qxneutral {

struct tForkHandlers {
  // Takes the lock, waiting while another thread holds it.
  void (*before)(void* context) noexcept;
  // Takes the lock when that needs no wait; false, with nothing taken, else.
  bool (*tryBefore)(void* context) noexcept;
  // Releases it after the fork, in the parent.
  void (*afterInParent)(void* context) noexcept;
  // Leaves it free in the child, whose one thread is the one that took it.
  void (*afterInChild)(void* context) noexcept;
  void* context = nullptr;
  // What the lock guards, as tests name it.
  const char* name = nullptr;
  // The list's links.
  tForkHandlers* previous = nullptr;
  tForkHandlers* next = nullptr;
};

// The handlers of a record whose lock is the std::mutex its context points
// to; the child's one thread took it, so it releases it there too.
inline void holdMutex(void* mutex) noexcept { static_cast<std::mutex*>(mutex)->lock(); }
inline bool tryHoldMutex(void* mutex) noexcept { return static_cast<std::mutex*>(mutex)->try_lock(); }
inline void releaseMutex(void* mutex) noexcept { static_cast<std::mutex*>(mutex)->unlock(); }

// Tests watch a fork wait: called, on the forking thread, with the name of a
// lock the fork is about to wait for because another thread holds it.
using tForkWaitObserver = void (*)(const char* name) noexcept;

class tForkList {
 public:
  constexpr tForkList() noexcept = default;
  tForkList(const tForkList&) = delete;
  tForkList& operator=(const tForkList&) = delete;

  void add(tForkHandlers& handlers) noexcept {
    std::lock_guard<std::mutex> hold(_list);
    handlers.previous = _last;
    handlers.next = nullptr;
    (_last != nullptr ? _last->next : _first) = &handlers;
    _last = &handlers;
  }

  // A record that is not in the list is left as it is.
  void remove(tForkHandlers& handlers) noexcept {
    std::lock_guard<std::mutex> forking(_forking);
    std::lock_guard<std::mutex> hold(_list);
    for (tForkHandlers* h = _first; h != nullptr; h = h->next) {
      if (h != &handlers) continue;
      (h->previous != nullptr ? h->previous->next : _first) = h->next;
      (h->next != nullptr ? h->next->previous : _last) = h->previous;
      h->previous = h->next = nullptr;
      return;
    }
  }

  // Before a fork: returns holding every record's lock, and the list until
  // the release after the fork.
  void holdAll() noexcept {
    _forking.lock();
    tForkHandlers* waitFor = nullptr;
    for (;;) {
      if (waitFor != nullptr) {
        observe(waitFor->name);
        waitFor->before(waitFor->context);
      }
      _list.lock();
      tForkHandlers* busy = tryAllBut(waitFor);
      if (busy == nullptr) return;
      if (waitFor != nullptr) waitFor->afterInParent(waitFor->context);
      _list.unlock();
      waitFor = busy;
    }
  }

  void releaseInParent() noexcept {
    for (tForkHandlers* h = _first; h != nullptr; h = h->next) h->afterInParent(h->context);
    _list.unlock();
    _forking.unlock();
  }

  void releaseInChild() noexcept {
    for (tForkHandlers* h = _first; h != nullptr; h = h->next) h->afterInChild(h->context);
    _list.unlock();
    _forking.unlock();
  }

  // Tests: tells the observer of every wait of a fork (null: none) and
  // returns the one it replaced.
  tForkWaitObserver observeWaits(tForkWaitObserver observer) noexcept { return _observer.exchange(observer); }
  // Tells the observer, if any, that a fork waits for `name`: the list's
  // owner calls it for a lock it takes itself before the records'.
  void observe(const char* name) noexcept {
    if (tForkWaitObserver observer = _observer.load()) observer(name != nullptr ? name : "");
  }

  // Tests: calls visit(name) for every record, in the order they came in.
  template <class Visit>
  void forEachName(Visit&& visit) {
    std::lock_guard<std::mutex> hold(_list);
    for (tForkHandlers* h = _first; h != nullptr; h = h->next) visit(h->name != nullptr ? h->name : "");
  }

  // Tests: takes the lock of every record named `name` (at most
  // kMostHeldAtOnce), as a fork takes it, while `whileHeld` runs; false,
  // with nothing run, when no record has the name. No record may be removed
  // meanwhile.
  static constexpr size_t kMostHeldAtOnce = 32;
  template <class Body>
  bool holdNamed(const char* name, Body&& whileHeld) {
    tForkHandlers* named[kMostHeldAtOnce];
    size_t count = 0;
    {
      std::lock_guard<std::mutex> hold(_list);
      for (tForkHandlers* h = _first; h != nullptr && count < kMostHeldAtOnce; h = h->next) {
        if (h->name != nullptr && std::strcmp(h->name, name) == 0) named[count++] = h;
      }
    }
    if (count == 0) return false;
    for (size_t i = 0; i < count; ++i) named[i]->before(named[i]->context);
    whileHeld();
    for (size_t i = count; i-- > 0;) named[i]->afterInParent(named[i]->context);
    return true;
  }

 private:
  // Tries every record but `held` (taken already), the last added first.
  // Null when all were taken; else the first busy one, with those the call
  // took released again.
  tForkHandlers* tryAllBut(tForkHandlers* held) noexcept {
    for (tForkHandlers* h = _last; h != nullptr; h = h->previous) {
      if (h == held || h->tryBefore(h->context)) continue;
      for (tForkHandlers* t = _last; t != h; t = t->previous) {
        if (t != held) t->afterInParent(t->context);
      }
      return h;
    }
    return nullptr;
  }

  // Forks: held for a fork's whole length (holdAll to the release after
  // it): a removal waits for it.
  std::mutex _forking;
  // Forks: held while the records are tried, and from the last try to the
  // release after the fork.
  std::mutex _list;
  tForkHandlers* _first = nullptr;
  tForkHandlers* _last = nullptr;
  std::atomic<tForkWaitObserver> _observer{nullptr};
};

}  // namespace qxneutral
