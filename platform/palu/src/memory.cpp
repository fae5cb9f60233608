#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "qxpalu/memory.h"
#include "qxpalu/standin.h"
#include "qxpalu/testing.h"

namespace {

constexpr int32_t kMemoryFull = -52000;

std::atomic<uint64_t> gAllocations{0};
std::atomic<uint64_t> gFailures{0};
std::atomic<uint64_t> gDeletes{0};
// Blocks handed out and not yet deleted. Three allocations with one refused, then one delete,
// leave 3 allocations, 1 failure, 1 delete and 1 live block.
std::atomic<int64_t> gLive{0};

// A refusal hook: a countdown, 0 meaning disarmed; otherwise the number of
// allocations left until the refused one (1 = the next one).
struct tRefusal {
  std::atomic<uint64_t> countdown{0};
  std::atomic<bool> failLater{false};
  std::atomic<bool> failingAll{false};
  std::atomic<uint64_t> refused{0};

  // Counts down once per allocation. Armed with 3, the first two calls lower it to 2 and 1 and
  // pass, and the third takes it to 0 and is refused.
  bool refuseThis() {
    if (failingAll.load(std::memory_order_acquire)) return true;
    uint64_t left = countdown.load(std::memory_order_acquire);
    while (left != 0) {
      // A failed exchange reloads left, so threads that allocate together each take a different
      // step and just one of them gets the refusal.
      if (countdown.compare_exchange_weak(left, left - 1, std::memory_order_acq_rel)) {
        if (left != 1) return false;
        if (failLater.load(std::memory_order_acquire)) failingAll.store(true, std::memory_order_release);
        return true;
      }
    }
    return false;
  }
  void arm(uint64_t nth, bool andLater) {
    failingAll.store(false, std::memory_order_release);
    refused.store(0, std::memory_order_relaxed);
    failLater.store(andLater, std::memory_order_release);
    // Stored last with release, so a thread that sees the new countdown also sees the matching
    // failLater.
    countdown.store(nth, std::memory_order_release);
  }
  // Leaves the refused count alone, so a test can still read it after disarming.
  void disarm() {
    countdown.store(0, std::memory_order_release);
    failingAll.store(false, std::memory_order_release);
    failLater.store(false, std::memory_order_release);
  }
  // A single refusal disarms itself once it has happened; one that includes later allocations
  // stays armed until disarm.
  bool armed() const {
    return countdown.load(std::memory_order_acquire) != 0 || failingAll.load(std::memory_order_acquire);
  }
};

// The platform allocator's and the stand-ins' bookkeeping's, apart: a test
// refuses the one it means.
tRefusal gPlatformRefusal;
tRefusal gBookkeepingRefusal;
std::atomic<uint64_t> gBookkeepingAllocations{0};

}  // namespace

// An error status does not stop the allocation. On failure the code replaces success or a warning
// but not an earlier error.
void* _memNewUsingCRT(size_t size, tMemAllocationFlags, int32_t* status) {
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  void* p = nullptr;
  if (gPlatformRefusal.refuseThis()) {
    gPlatformRefusal.refused.fetch_add(1, std::memory_order_relaxed);
  } else {
    // malloc may answer a size of 0 with null, which would look like full memory, so one byte is
    // asked for.
    p = std::malloc(size != 0 ? size : 1);
  }
  if (p == nullptr) {
    gFailures.fetch_add(1, std::memory_order_relaxed);
    if (status != nullptr && *status >= 0) *status = kMemoryFull;
    return nullptr;
  }
  gLive.fetch_add(1, std::memory_order_relaxed);
  return p;
}

// Deleting null counts as a delete but does not change the live count.
void _memDelete(void* p) {
  gDeletes.fetch_add(1, std::memory_order_relaxed);
  if (p == nullptr) return;
  gLive.fetch_sub(1, std::memory_order_relaxed);
  std::free(p);
}

// Ends the process and does not return. The flush comes first because abort need not write out
// buffered text.
void ssHalt(const char* text) {
  std::fprintf(stderr, "ssHalt: %s\n", text != nullptr ? text : "");
  std::fflush(stderr);
  std::abort();
}

namespace qxpalu_standin {

// Reports shortage by returning null instead of throwing, and does not touch the platform
// counters.
void* bookkeepingAllocate(size_t bytes) noexcept {
  gBookkeepingAllocations.fetch_add(1, std::memory_order_relaxed);
  if (gBookkeepingRefusal.refuseThis()) {
    gBookkeepingRefusal.refused.fetch_add(1, std::memory_order_relaxed);
    return nullptr;
  }
  return std::malloc(bytes != 0 ? bytes : 1);
}

}  // namespace qxpalu_standin

namespace qxpalu_test {

void failAllocation(uint64_t nth, bool andLater) { gPlatformRefusal.arm(nth, andLater); }
void disarm() { gPlatformRefusal.disarm(); }
bool armed() { return gPlatformRefusal.armed(); }
uint64_t refusedSinceArmed() { return gPlatformRefusal.refused.load(std::memory_order_relaxed); }

tAllocationCounters counters() {
  // Four separate relaxed reads: they form one consistent picture only while no other thread
  // allocates.
  return {gAllocations.load(std::memory_order_relaxed), gFailures.load(std::memory_order_relaxed),
          gDeletes.load(std::memory_order_relaxed), gLive.load(std::memory_order_relaxed)};
}

void failBookkeeping(uint64_t nth, bool andLater) { gBookkeepingRefusal.arm(nth, andLater); }
void disarmBookkeeping() { gBookkeepingRefusal.disarm(); }
bool bookkeepingArmed() { return gBookkeepingRefusal.armed(); }
uint64_t bookkeepingRefusedSinceArmed() { return gBookkeepingRefusal.refused.load(std::memory_order_relaxed); }
uint64_t bookkeepingAllocations() { return gBookkeepingAllocations.load(std::memory_order_relaxed); }

}  // namespace qxpalu_test
