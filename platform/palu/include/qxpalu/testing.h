#pragma once
// Test control of the platform layer: allocator, package log, version range,
// locks, exit handlers, the library loader and forks. Never included by product code.
//
// Allocation failure: failAllocation(n) makes the n-th call of _memNewUsingCRT
// from now (n >= 1) return null; with `andLater` every call after it fails too.
// The hook is off until armed and is disarmed by disarm() or by a single
// failure that has fired. All of it is thread-safe. failBookkeeping(n) does
// the same, apart, for the stand-ins' own bookkeeping
// (qxpalu_standin::bookkeepingAllocate), so a test sees a stand-in run short
// of memory.
//
// Counters count every call since the process started: allocations (attempts),
// failures, _memDelete calls (null included) and blocks currently live.
//
// Recordings. The stand-ins keep the calls they log for tests to read only
// while recording is on; it is off when the process starts, and test programs
// switch it on as they start (tests/support). Counters count either way. The
// package log is kept always, since it holds what happens before a program's
// first line, but only its newest entries (kPackageLogLimit).

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "qxneutral/forkList.h"
#include "qxpalu/export.h"
#include "qxpalu/package.h"
#include "qxpalu/timer.h"

namespace qxpalu_test {

// Process-wide; recordings made before stay until cleared.
QXPALU_API void setRecording(bool on);
QXPALU_API bool recording();

struct tAllocationCounters {
  uint64_t allocations;
  uint64_t failures;
  uint64_t deletes;
  int64_t liveBlocks;
};

QXPALU_API void failAllocation(uint64_t nth, bool andLater = false);
QXPALU_API void disarm();
QXPALU_API bool armed();
// Number of allocations refused since the hook was last armed.
QXPALU_API uint64_t refusedSinceArmed();
QXPALU_API tAllocationCounters counters();
QXPALU_API void failBookkeeping(uint64_t nth, bool andLater = false);
QXPALU_API void disarmBookkeeping();
QXPALU_API bool bookkeepingArmed();
QXPALU_API uint64_t bookkeepingRefusedSinceArmed();
// Calls of bookkeepingAllocate since the process started.
QXPALU_API uint64_t bookkeepingAllocations();

// Package system. Every pkgModulePackageEventLog and
// libSetSSPackageClientLoadStatus call is recorded in call order, for the
// whole process, until cleared; null texts are recorded as "". Each list
// holds the newest kPackageLogLimit records: a full one drops its oldest.
inline constexpr size_t kPackageLogLimit = 256;
struct tPackageEvent {
  int32_t event;
  std::string libraryName;
  std::string buildText;
  std::string hookName;
  tPkgEventHandler handler;
};

QXPALU_API std::vector<tPackageEvent> packageEvents();
QXPALU_API std::vector<int32_t> packageLoadStatuses();
QXPALU_API void clearPackageRecords();

// The range that palCompareVersion, palGetCurrentVersion and
// palGetOldestCompatibleVersion use; reset restores kPalCurrentVersion and
// kPalOldestCompatibleVersion.
QXPALU_API void setPalVersionRange(uint32_t current, uint32_t oldestCompatible);
QXPALU_API void resetPalVersionRange();

// Locks and named events (iSync). The next `times` syncOpen(param, ...) calls
// fail with `code`
// (null, code merged into the status); the next `times` waits fail with
// `code` and take nothing. Counters count every call since the process
// started; a failed open is not counted.
QXPALU_API void failSyncOpen(int32_t code, uint32_t times = 1);
QXPALU_API void failSyncWait(int32_t code, uint32_t times = 1);
// Named events: while hidden, opening the device loader's event finds none
// (null, status untouched), as on a system without a device loader.
QXPALU_API void hideNamedEvents(bool hidden);
// Every syncOpen(param, ...) call since the last clearSyncRecords, failed
// ones included, and the timeout of every wait, while recording is on.
struct tSyncOpen {
  uint64_t sequence;  // qxpalu_standin::nextEventSequence
  uint32_t kind;
  uint32_t mode;
  uint32_t flags;
  std::string name;  // "" for null
  bool hasAttributes;
  bool opened;
};
struct tSyncWait {
  uint64_t sequence;
  uint32_t timeout;
};
QXPALU_API std::vector<tSyncOpen> syncOpens();
QXPALU_API std::vector<tSyncWait> syncWaits();
QXPALU_API void clearSyncRecords();
struct tSyncCounters {
  uint64_t opens;
  uint64_t closes;
  uint64_t waits;
  uint64_t releases;
};
QXPALU_API tSyncCounters syncCounters();

// Exit handlers registered and run since the process started.
struct tExitHandlerCounters {
  uint64_t registered;
  uint64_t run;
};
QXPALU_API tExitHandlerCounters exitHandlerCounters();
// Test clock. While installed, tTimerTimebasePrecise reads the test's
// counter and the pauses of tThreadUtility do not wait: sleeps are recorded
// (and move the counter on by their duration), yields are counted.
// Each reading first moves the counter: to the next of `readings` while any
// are left (a smaller value goes backwards), then by `stepNanoseconds`. From
// the `failFromReading`-th reading on (1 = the first; 0 = never), every
// reading fails with `failCode` and leaves the counter where it is.
struct tTestClock {
  uint64_t startNanoseconds = 0;
  uint64_t stepNanoseconds = 1000000;
  std::vector<uint64_t> readings;
  uint64_t failFromReading = 0;
  int32_t failCode = kTimerCounterUnavailable;
};

struct tSleep {
  uint64_t sequence;  // qxpalu_standin::nextEventSequence
  uint64_t nanoseconds;
};

// Replaces an installed clock and forgets its recordings.
QXPALU_API void installTestClock(const tTestClock& clock);
// Back to the platform's clock and real pauses.
QXPALU_API void removeTestClock();
QXPALU_API bool testClockInstalled();
// Readings of the installed clock, failed ones included.
QXPALU_API uint64_t testClockReadings();
QXPALU_API std::vector<tSleep> sleeps();
QXPALU_API uint64_t yields();

// Library loader (qxpalu/library.h). The search list starts as the
// directories the build configured (installed: the loader's own directory);
// a test may replace it (directories are tried in order) or restore the
// configured one. The next `times` libLoad
// calls fail with `code` (null, nothing loaded); the next `times` symbol
// lookups fail with `code` (null).
QXPALU_API void setLibrarySearchPath(const std::vector<std::string>& directories);
QXPALU_API void resetLibrarySearchPath();
QXPALU_API std::vector<std::string> librarySearchPath();
QXPALU_API void failLibraryLoad(int32_t code, uint32_t times = 1);
QXPALU_API void failSymbolLookup(int32_t code, uint32_t times = 1);
// Counts since the process started: successful and failed loads, unloads,
// files opened and closed, symbol lookups; `live` the library objects that
// exist now.
struct tLibraryCounters {
  uint64_t loads;
  uint64_t failedLoads;
  uint64_t unloads;
  uint64_t fileOpens;
  uint64_t fileCloses;
  uint64_t lookups;
  uint64_t live;
};
QXPALU_API tLibraryCounters libraryCounters();

// Forks (qxpalu/fork.h). The names of the locks every fork holds, in the
// order they were registered (a lock of several libraries once per library).
QXPALU_API std::vector<std::string> forkHeldLocks();
// Holds every registered lock of that name, as a fork holds it, while
// `whileHeld` runs on the calling thread; false, with nothing run, when none
// is registered. No library may be unloaded meanwhile.
QXPALU_API bool holdForkHeldLock(const std::string& name, const std::function<void()>& whileHeld);
// Called on a forking thread with the name of a lock ("load lock" for the
// load lock) that the fork is about to wait for because another thread
// holds it; null for none. Returns the observer it replaced.
QXPALU_API qxneutral::tForkWaitObserver observeForkWaits(qxneutral::tForkWaitObserver observer);
// Runs `whileInside` on the calling thread, once, at the next load or unload
// event this thread logs for `libraryName` (pkgModulePackageEventLog, from
// the library's initializers or finalizers): the thread is then inside that
// library's load or unload. An empty function disarms it.
QXPALU_API void parkInNextPackageEvent(const std::string& libraryName, std::function<void()> whileInside);

}  // namespace qxpalu_test
