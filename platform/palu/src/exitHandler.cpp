#include "qxpalu/exitHandler.h"

#include <atomic>
#include <cstdlib>

#include "qxpalu/testing.h"

extern "C" int __cxa_atexit(void (*function)(void*), void* argument, void* module) noexcept;

namespace {

constexpr int32_t kMemoryFull = -52000;
constexpr int32_t kInvalidParameter = -52005;

std::atomic<uint64_t> gRegistered{0};
std::atomic<uint64_t> gRun{0};

struct tRegistration {
  tExitHandler handler;
  void* context;
};

// Runs from the C library's exit list, which already keeps the order and the
// tie to the module; the record only carries the pair.
void runRegistration(void* record) {
  auto* registration = static_cast<tRegistration*>(record);
  gRun.fetch_add(1);
  registration->handler(registration->context);
  std::free(registration);
}

}  // namespace

int32_t palRegisterModuleExitHandler(tExitHandler handler, void* context, void* module) noexcept {
  if (handler == nullptr) return kInvalidParameter;
  auto* registration = static_cast<tRegistration*>(std::malloc(sizeof(tRegistration)));
  if (registration == nullptr) return kMemoryFull;
  *registration = tRegistration{handler, context};
  if (__cxa_atexit(&runRegistration, registration, module) != 0) {
    std::free(registration);
    return kMemoryFull;
  }
  gRegistered.fetch_add(1);
  return 0;
}

namespace qxpalu_test {

tExitHandlerCounters exitHandlerCounters() { return tExitHandlerCounters{gRegistered.load(), gRun.load()}; }

}  // namespace qxpalu_test
