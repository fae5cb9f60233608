/*
 * Answers the three remote-session functions from one process-wide state: each call notes its
 * session and raises its counter, and allocate and revoke return a preset result. The test
 * functions set those results, read the records and clear them.
 */
#include "qxhost/remoteSessions.h"

#include <atomic>
#include <mutex>

#include "qxhost/testing.h"
#include "qxpalu/fork.h"
#include "qxpalu/standin.h"

namespace {

// The mutex guards only the text; the numbers are atomics, so freeing and revoking take no lock.
struct tState {
  tPalForkMutex mutex{"remote sessions"};
  std::atomic<int32_t> allocateResult{0};
  std::atomic<int32_t> revokeResult{0};
  std::atomic<uint64_t> allocations{0};
  std::atomic<uint64_t> frees{0};
  std::atomic<uint64_t> revocations{0};
  std::atomic<uint32_t> lastSession{0};
  qxpalu_standin::tText lastName;
};

tState& state() {
  static tState* s = qxpalu_standin::createImmortal<tState>();
  return *s;
}

// Made when the library loads: its lock is registered then (qxpalu/fork.h),
// and no fork finds it half made.
[[maybe_unused]] const bool gMadeAtLoad = (state(), true);

}  // namespace

extern "C" int32_t qxDMM_AllocateServer(const char* resourceName, uint32_t session) {
  tState& s = state();
  {
    // Held for the name alone; the session and counter below are stored after it is released, so a
    // concurrent reader can see the new name with the old count.
    std::lock_guard<tPalForkMutex> lock(s.mutex);
    // A name that memory is too short to keep is not kept.
    if (qxpalu_standin::ranShort([&] { s.lastName = resourceName != nullptr ? resourceName : ""; })) s.lastName.clear();
  }
  s.lastSession.store(session);
  s.allocations.fetch_add(1);
  return s.allocateResult.load();
}

extern "C" void qxDMM_FreeServer(uint32_t session) {
  tState& s = state();
  s.lastSession.store(session);
  s.frees.fetch_add(1);
}

extern "C" int32_t qxDMM_RevokeControl(uint32_t session, int16_t* revoked) {
  tState& s = state();
  s.lastSession.store(session);
  s.revocations.fetch_add(1);
  // Written as 0 even when the preset result is an error; a null pointer is skipped.
  if (revoked != nullptr) *revoked = 0;
  return s.revokeResult.load();
}

namespace qxhost_test {

void setAllocateResult(int32_t result) { state().allocateResult.store(result); }
void setRevokeResult(int32_t result) { state().revokeResult.store(result); }

tCounters counters() {
  tState& s = state();
  // Three separate loads, so calls running meanwhile may show in one counter and not another.
  return tCounters{s.allocations.load(), s.frees.load(), s.revocations.load()};
}

std::string lastAllocatedName() {
  tState& s = state();
  std::lock_guard<tPalForkMutex> lock(s.mutex);
  // The returned string is built before the lock is released, so it stays valid when the name
  // changes.
  return s.lastName.c_str();
}

uint32_t lastSession() { return state().lastSession.load(); }

void reset() {
  tState& s = state();
  // Keeps out changes to the name, not to the atomics: a call running at the same time can leave a
  // counter at 1 after the reset.
  std::lock_guard<tPalForkMutex> lock(s.mutex);
  s.allocateResult.store(0);
  s.revokeResult.store(0);
  s.allocations.store(0);
  s.frees.store(0);
  s.revocations.store(0);
  s.lastSession.store(0);
  s.lastName.clear();
}

}  // namespace qxhost_test
