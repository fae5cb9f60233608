#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "qxpalu/memory.h"
#include "qxpalu/testing.h"

namespace {

constexpr int32_t kMemoryFull = -52000;

std::atomic<uint64_t> gAllocations{0};
std::atomic<uint64_t> gFailures{0};
std::atomic<uint64_t> gDeletes{0};
std::atomic<int64_t> gLive{0};

// Countdown of the failure hook: 0 means disarmed; otherwise the number of
// allocations left until the refused one (1 = the next one).
std::atomic<uint64_t> gCountdown{0};
std::atomic<bool> gFailLater{false};
std::atomic<bool> gFailingAll{false};
std::atomic<uint64_t> gRefused{0};

bool refuseThisAllocation() {
  if (gFailingAll.load(std::memory_order_acquire)) return true;
  uint64_t left = gCountdown.load(std::memory_order_acquire);
  while (left != 0) {
    if (gCountdown.compare_exchange_weak(left, left - 1, std::memory_order_acq_rel)) {
      if (left != 1) return false;
      if (gFailLater.load(std::memory_order_acquire)) gFailingAll.store(true, std::memory_order_release);
      return true;
    }
  }
  return false;
}

}  // namespace

void* _memNewUsingCRT(size_t size, tMemAllocationFlags, int32_t* status) {
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  void* p = nullptr;
  if (refuseThisAllocation()) {
    gRefused.fetch_add(1, std::memory_order_relaxed);
  } else {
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

void _memDelete(void* p) {
  gDeletes.fetch_add(1, std::memory_order_relaxed);
  if (p == nullptr) return;
  gLive.fetch_sub(1, std::memory_order_relaxed);
  std::free(p);
}

void ssHalt(const char* text) {
  std::fprintf(stderr, "ssHalt: %s\n", text != nullptr ? text : "");
  std::fflush(stderr);
  std::abort();
}

namespace qxpalu_test {

void failAllocation(uint64_t nth, bool andLater) {
  gFailingAll.store(false, std::memory_order_release);
  gRefused.store(0, std::memory_order_relaxed);
  gFailLater.store(andLater, std::memory_order_release);
  gCountdown.store(nth, std::memory_order_release);
}

void disarm() {
  gCountdown.store(0, std::memory_order_release);
  gFailingAll.store(false, std::memory_order_release);
  gFailLater.store(false, std::memory_order_release);
}

bool armed() { return gCountdown.load(std::memory_order_acquire) != 0 || gFailingAll.load(std::memory_order_acquire); }

uint64_t refusedSinceArmed() { return gRefused.load(std::memory_order_relaxed); }

tAllocationCounters counters() {
  return {gAllocations.load(std::memory_order_relaxed), gFailures.load(std::memory_order_relaxed),
          gDeletes.load(std::memory_order_relaxed), gLive.load(std::memory_order_relaxed)};
}

}  // namespace qxpalu_test
