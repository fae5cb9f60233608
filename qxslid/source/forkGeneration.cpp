#include "forkGeneration.h"

#include <atomic>
#include <mutex>

#include "qxpalu/fork.h"

namespace qxslid {
namespace {

std::atomic<uint32_t> gGeneration{0};

// Forks: held by every fork through gAdoptionForkHandlers, whose child side
// also counts the generation on.
std::mutex gAdoption;

void startGeneration(void*) noexcept {
  // The child has one thread; the copy of the mutex is taken by it.
  gAdoption.unlock();
  gGeneration.fetch_add(1, std::memory_order_relaxed);
}

tPalForkHandlers gAdoptionForkHandlers{
    &qxneutral::holdMutex, &qxneutral::tryHoldMutex, &qxneutral::releaseMutex, &startGeneration, &gAdoption,
    "fork generation"};

// Registered when the library loads, removed when it unloads.
const bool gRegistered = (palRegisterForkHandlersOfThisLibrary(gAdoptionForkHandlers), true);

}  // namespace

uint32_t forkGeneration() noexcept {
  static_cast<void>(gRegistered);
  return gGeneration.load(std::memory_order_relaxed);
}

tAdoptionGuard::tAdoptionGuard() noexcept { gAdoption.lock(); }
tAdoptionGuard::~tAdoptionGuard() { gAdoption.unlock(); }

}  // namespace qxslid
