#include <cstdarg>

#include "qxerr/tFixedStatus.h"
#include "qxrt/codes.h"
#include "qxrt/component.h"
#include "qxrt/memory.h"

namespace {

constexpr char kAllocationUnit[] = "includes/qxapal/protons/cppNewDelete/memoryAllocation";
constexpr uint64_t kAllocateWithStatusLine = 62;

}  // namespace

void* memAllocate(size_t size) noexcept { return _memNewUsingCRT(size, 0, nullptr); }

void memFree(void* p) noexcept { _memDelete(p); }

void* allocateWithStatus(size_t size, tFixedStatus& status) noexcept {
  if (status.code < 0) return nullptr;
  void* p = _memNewUsingCRT(size, 0, nullptr);
  if (p == nullptr) status.setCode(qxrt::kMemoryFull, qxrt::kComponent, kAllocationUnit, kAllocateWithStatusLine);
  return p;
}

void haltTrace(const char*, ...) noexcept {}

void haltWithMessage(const char* text) noexcept { ssHalt(text); }

void haltOnStringLengthError() noexcept {
  haltTrace("basic_string");
  haltWithMessage("basic_string");
}
