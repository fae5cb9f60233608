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
#include <string>
#include <thread>
#include <vector>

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

// Threads that run `call` over and over while the calling thread forks
// `forks` children, one after another, that run it once each: a call whose
// lock a fork does not hold leaves a child that lock held by a thread it does
// not have. Empty when every child ended in time with `call` true; else what
// the first child that did not did (the forks stop there).
inline std::string forkBesideThreadsRunning(const std::function<bool()>& call, int threads = 2, int forks = 40) {
  std::atomic<bool> stop{false};
  std::vector<std::thread> running;
  for (int t = 0; t < threads; ++t) {
    running.emplace_back([&] {
      while (!stop.load(std::memory_order_relaxed)) call();
    });
  }
  std::string failure;
  for (int i = 0; i < forks && failure.empty(); ++i) {
    tChild child([&call] { return call() ? 0 : 1; });
    if (!child.succeeded()) {
      failure = std::string("child ") + (child.timedOut() ? "hung" : "failed") + " after " + std::to_string(i) +
                " children";
    }
  }
  stop.store(true);
  for (std::thread& t : running) t.join();
  return failure;
}

}  // namespace qxtest
