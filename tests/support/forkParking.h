#pragma once
// A thread parked inside a lock that every fork holds (or inside a library's
// load) while the calling thread forks. The fork must wait for the parked
// thread to leave: one that went ahead would leave the child the lock held,
// or the library half loaded, by a thread the child does not have. The lists
// of those locks tell a test observer, on the forking thread, which lock a
// fork is about to wait for; the parked thread leaves once the fork waits for
// its lock, or once the fork went ahead without it. Every wait is bounded.

#include <atomic>
#include <cstdio>
#include <cstring>
#include <functional>
#include <thread>

#include "childProcess.h"

namespace qxtest {

// What a row reports, one character each.
enum tParkedForkResult : char {
  kForkWaited = 'o',         // the fork waited, and the child did its work
  kLockNotRegistered = 'r',  // no lock of that name: the park was refused
  kNeverInside = 'p',        // the thread did not get inside
  kForkWentAhead = 'f',      // the fork went ahead while the thread was inside
  kChildFailed = 'c',        // the child hung, crashed or failed a step
};

struct tParking {
  const char* lock = "";
  std::atomic<bool> parked{false};
  std::atomic<bool> forkWaited{false};
  std::atomic<bool> forkReturned{false};
};

inline std::atomic<tParking*> gParking{nullptr};

// The lists' observer: a fork is about to wait for `name`.
inline void sawForkWait(const char* name) noexcept {
  tParking* parking = gParking.load();
  if (parking != nullptr && std::strcmp(name, parking->lock) == 0) parking->forkWaited.store(true);
}

// Called by the parked thread once inside: stays until the fork waits for it
// or went ahead without it.
inline void stayParked(tParking& parking) {
  parking.parked.store(true);
  pollUntil([&] { return parking.forkWaited.load() || parking.forkReturned.load(); }, kSignalTimeoutMs);
}

// Runs `park` on a thread of its own; `park` gets inside (the lock named
// `lock`, which a fork waits for by that name) and calls stayParked there,
// or returns false when it cannot. Forks a child that runs `childBody` once
// the thread is inside, then judges.
inline tParkedForkResult forkWhileParked(const char* lock, const std::function<bool(tParking&)>& park,
                                         const std::function<int()>& childBody) {
  tParking parking;
  parking.lock = lock;
  gParking.store(&parking);
  std::atomic<bool> refused{false};
  std::thread parked([&] { refused.store(!park(parking)); });
  const bool inside =
      pollUntil([&] { return parking.parked.load() || refused.load(); }, kSignalTimeoutMs) && parking.parked.load();
  tParkedForkResult result = kForkWaited;
  if (inside) {
    tChild child(childBody);
    parking.forkReturned.store(true);
    if (!parking.forkWaited.load()) {
      result = kForkWentAhead;
    } else if (!child.succeeded()) {
      result = kChildFailed;
      std::fprintf(stderr, "%s: child %s, exit code %d, signal %d\n", lock, child.timedOut() ? "hung" : "ended",
                   child.exitCode(), child.signal());
    }
  }
  parked.join();
  gParking.store(nullptr);
  if (refused.load()) return kLockNotRegistered;
  return inside ? result : kNeverInside;
}

}  // namespace qxtest
