/*
 * Replaces the program's global new and delete with versions built on malloc and free that count
 * requests and can refuse a chosen one. The replaced forms of new go through allocate, where
 * refuse decides from shared atomics whether the request fails; arm and disarm set those atomics.
 * During static initialization the unit also hands its controls to the allocation sweeps, which
 * then drive these operators.
 */
#include "allocationCountdown.h"

#include <atomic>
#include <cstdlib>
#include <new>

#include "allocationSweep.h"

namespace {

std::atomic<uint64_t> gCountdown{0};  // 0: disarmed; else allocations left until the refused one
std::atomic<bool> gAndLater{false};
std::atomic<bool> gRefusingAll{false};
std::atomic<uint64_t> gRefused{0};
std::atomic<int64_t> gLive{0};
std::atomic<uint64_t> gAllocations{0};

bool refuse() {
  gAllocations.fetch_add(1);
  if (gRefusingAll.load()) {
    gRefused.fetch_add(1);
    return true;
  }
  uint64_t left = gCountdown.load();
  // A failed exchange reloads left, so the loop retries with the current value and each count is
  // taken by one thread only. After arm(3), the steps 3 to 2 and 2 to 1 let their requests pass,
  // and the step 1 to 0 is the refusal.
  while (left > 0) {
    if (!gCountdown.compare_exchange_weak(left, left - 1)) continue;
    if (left != 1) return false;
    gRefused.fetch_add(1);
    if (gAndLater.load()) gRefusingAll.store(true);
    return true;
  }
  return false;
}

void* allocate(std::size_t size) noexcept {
  if (refuse()) return nullptr;
  // malloc(0) may return null, which would look like a refusal here, so an empty request gets one
  // byte.
  void* p = std::malloc(size == 0 ? 1 : size);
  if (p != nullptr) gLive.fetch_add(1);
  return p;
}

void* allocateOrThrow(std::size_t size) {
  void* p = allocate(size);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}

void release(void* p) noexcept {
  if (p == nullptr) return;
  gLive.fetch_sub(1);
  std::free(p);
}

constexpr qxtest::tAllocationControl kCountdown = {
    [](uint64_t nth, bool andLater) { qxtest::countdown::arm(nth, andLater); },
    [] { qxtest::countdown::disarm(); },
    [] { return qxtest::countdown::refusedSinceArmed(); },
    [] { return qxtest::countdown::liveBlocks(); },
    [] { return qxtest::countdown::allocations(); },
};

[[maybe_unused]] const bool gSweepsUseTheCountdown = (qxtest::useAllocationControl(kCountdown), true);

}  // namespace

namespace qxtest::countdown {

void arm(uint64_t nth, bool andLater) {
  gCountdown.store(0);
  gRefusingAll.store(false);
  gRefused.store(0);
  gAndLater.store(andLater);
  // Stored last, so a request that takes one of the new counts finds the mode and the refusal
  // count already set.
  gCountdown.store(nth);
}

void disarm() {
  gCountdown.store(0);
  gRefusingAll.store(false);
}

uint64_t refusedSinceArmed() { return gRefused.load(); }
int64_t liveBlocks() { return gLive.load(); }
uint64_t allocations() { return gAllocations.load(); }

}  // namespace qxtest::countdown

void* operator new(std::size_t size) { return allocateOrThrow(size); }
void* operator new[](std::size_t size) { return allocateOrThrow(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void operator delete(void* p) noexcept { release(p); }
void operator delete[](void* p) noexcept { release(p); }
void operator delete(void* p, std::size_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t) noexcept { release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { release(p); }
