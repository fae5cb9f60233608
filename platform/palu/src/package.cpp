/*
 * Keeps bounded logs of package events and load statuses, and answers questions about the platform
 * layer's version range. Both logs sit behind one mutex in a state that outlives static
 * destruction, and writers drop an entry rather than fail when memory is short. The version range,
 * the event sequence and the recording flag are atomics outside that lock. Tests read and clear
 * the logs, change the range, or run a callback inside an event.
 */
#include <atomic>
#include <cstdio>
#include <functional>
#include <mutex>
#include <new>
#include <string>
#include <utility>

#include "qxpalu/fork.h"
#include "qxpalu/package.h"
#include "qxpalu/standin.h"
#include "qxpalu/testing.h"

namespace {

constexpr int32_t kRangeInverted = -50000;
constexpr int32_t kBelowOldest = -50253;
constexpr int32_t kAboveCurrent = -50252;

// Holds copies of the texts, so it stays readable after the library that passed them is unloaded.
// The handler is kept as a bare pointer and is not called here.
struct tEventRecord {
  int32_t event;
  qxpalu_standin::tText libraryName;
  qxpalu_standin::tText buildText;
  qxpalu_standin::tText hookName;
  tPkgEventHandler handler;
};

struct tPackageState {
  tPalForkMutex mutex{"package log"};
  qxpalu_standin::tVector<tEventRecord> events;
  qxpalu_standin::tVector<int32_t> loadStatuses;
};

// Keeps `record` as the newest of at most kPackageLogLimit: the oldest goes
// when the log is full, so a host that loads and unloads libraries for days
// keeps a log of fixed size.
template <class Record>
void keep(qxpalu_standin::tVector<Record>& log, Record&& record) {
  if (log.size() >= qxpalu_test::kPackageLogLimit) log.erase(log.begin());
  log.push_back(std::forward<Record>(record));
}

// Never destroyed: unload hooks of other libraries log here while the process
// exits.
tPackageState& state() {
  static tPackageState* s = qxpalu_standin::createImmortal<tPackageState>();
  return *s;
}

// Made when the library loads: its lock is registered then (qxpalu/fork.h),
// and no fork finds it half made.
[[maybe_unused]] const bool gMadeAtLoad = (state(), true);

const char* orEmpty(const char* text) { return text != nullptr ? text : ""; }

// A test's park in the next package event of a library on this thread
// (qxpalu_test::parkInNextPackageEvent).
struct tPark {
  std::string libraryName;
  std::function<void()> whileInside;
};
// One per thread: only an event logged by the thread that armed it can set it off.
thread_local tPark tArmedPark;

// The callback is swapped out before it runs, so it fires once, and an event logged from inside it
// does not park again. Being noexcept, this ends the process if the callback throws.
void parkIfArmed(const char* libraryName) noexcept {
  if (!tArmedPark.whileInside || tArmedPark.libraryName != orEmpty(libraryName)) return;
  std::function<void()> park;
  park.swap(tArmedPark.whileInside);
  park();
}

std::atomic<uint32_t> gCurrent{kPalCurrentVersion};
std::atomic<uint32_t> gOldest{kPalOldestCompatibleVersion};
std::atomic<uint64_t> gSequence{0};
std::atomic<bool> gRecording{false};

// The size of 6 leaves room for five digits and the closing null, so the value must not exceed
// 99999: snprintf returns the full length, and p would move past what was written. The next
// character overwrites the null.
void appendNumber(char*& p, uint32_t value) { p += std::snprintf(p, 6, "%u", value); }

}  // namespace

// Writes major.minor.update, and stops there when phase and build are both 0. Version 1.2.3 with
// phase 8 and build 5 gives "1.2.3a5"; a phase without a letter is written as a number, so phase 5
// gives "1.2.3p5.5".
tSSVersion::tText tSSVersion::toString() const noexcept {
  tText result{};
  char* p = result.text;
  appendNumber(p, major());
  *p++ = '.';
  appendNumber(p, minor());
  *p++ = '.';
  appendNumber(p, update());
  if (phase() == 0 && build() == 0) return result;
  const char* letter = nullptr;
  switch (phase()) {
    case 4:
      letter = "d";
      break;
    case 8:
      letter = "a";
      break;
    case 10:
      letter = "b";
      break;
    case 12:
      letter = "f";
      break;
    default:
      break;
  }
  if (letter != nullptr) {
    *p++ = letter[0];
  } else {
    *p++ = 'p';
    appendNumber(p, phase());
    *p++ = '.';
  }
  appendNumber(p, build());
  return result;
}

// An entry that memory is too short to keep is lost.
void pkgModulePackageEventLog(int32_t event, const char* libraryName, const char* buildText, const char* hookName,
                              tPkgEventHandler handler) noexcept {
  // Runs before the log's lock is taken, so the callback can log events or read the log without
  // blocking on its own thread.
  parkIfArmed(libraryName);
  qxpalu_standin::ranShort([&] {
    tPackageState& s = state();
    std::lock_guard<tPalForkMutex> lock(s.mutex);
    // The record is complete before keep is entered, so a text that cannot be copied leaves the
    // log as it was, oldest entry included.
    keep(s.events,
         tEventRecord{event, qxpalu_standin::tText(orEmpty(libraryName)), qxpalu_standin::tText(orEmpty(buildText)),
                      qxpalu_standin::tText(orEmpty(hookName)), handler});
  });
}

void libSetSSPackageClientLoadStatus(int32_t status) noexcept {
  qxpalu_standin::ranShort([&] {
    tPackageState& s = state();
    std::lock_guard<tPalForkMutex> lock(s.mutex);
    keep(s.loadStatuses, int32_t{status});
  });
}

// Succeeds when the desired range overlaps the supported one. With 10 to 20 supported, 5 to 30
// passes, 5 to 8 is below the oldest and 21 to 25 is above the current. The inverted range is
// refused first, since the other two tests mean nothing for it.
int32_t palCompareVersion(const tSSVersion& desiredCurrent, const tSSVersion& desiredOldest) noexcept {
  if (desiredCurrent < desiredOldest) return kRangeInverted;
  if (desiredCurrent.getPacked() < gOldest.load()) return kBelowOldest;
  if (desiredOldest.getPacked() > gCurrent.load()) return kAboveCurrent;
  return 0;
}

tSSVersion palGetCurrentVersion() noexcept { return tSSVersion(gCurrent.load()); }
tSSVersion palGetOldestCompatibleVersion() noexcept { return tSSVersion(gOldest.load()); }

// Warnings are positive and count as nonfatal, as does 0.
bool palStatusIsNonfatal(int32_t status) noexcept { return status >= 0; }

namespace qxpalu_standin {

// fetch_add returns the value before the addition, so the first number is 1 and no two callers
// share one.
uint64_t nextEventSequence() noexcept { return gSequence.fetch_add(1) + 1; }

bool recording() noexcept { return gRecording.load(); }

}  // namespace qxpalu_standin

namespace qxpalu_test {

void setRecording(bool on) { gRecording.store(on); }
bool recording() { return gRecording.load(); }

// Returns copies, oldest first, which stay valid when the log is cleared or drops entries.
std::vector<tPackageEvent> packageEvents() {
  tPackageState& s = state();
  std::lock_guard<tPalForkMutex> lock(s.mutex);
  std::vector<tPackageEvent> result;
  for (const auto& e : s.events) {
    result.push_back(tPackageEvent{e.event, std::string(e.libraryName.c_str()), std::string(e.buildText.c_str()),
                                   std::string(e.hookName.c_str()), e.handler});
  }
  return result;
}

std::vector<int32_t> packageLoadStatuses() {
  tPackageState& s = state();
  std::lock_guard<tPalForkMutex> lock(s.mutex);
  return std::vector<int32_t>(s.loadStatuses.begin(), s.loadStatuses.end());
}

// Both logs are emptied under one hold of the lock, so no reader finds only one of them cleared.
void clearPackageRecords() {
  tPackageState& s = state();
  std::lock_guard<tPalForkMutex> lock(s.mutex);
  s.events.clear();
  s.loadStatuses.clear();
}

void setPalVersionRange(uint32_t current, uint32_t oldestCompatible) {
  gCurrent.store(current);
  gOldest.store(oldestCompatible);
}

void resetPalVersionRange() { setPalVersionRange(kPalCurrentVersion, kPalOldestCompatibleVersion); }

// Replaces whatever this thread had armed; an empty function disarms it. It stays armed through
// events of other libraries until the name matches.
void parkInNextPackageEvent(const std::string& libraryName, std::function<void()> whileInside) {
  tArmedPark.libraryName = libraryName;
  tArmedPark.whileInside = std::move(whileInside);
}

}  // namespace qxpalu_test
