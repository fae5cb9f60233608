/*
 * Plain and status-reporting allocation over _memNewUsingCRT and _memDelete, with halting helpers
 * that end in ssHalt.
 */
#include <cstdarg>

#include "qxrt/memory.h"
#include "refusedAllocation.h"

void* memAllocate(size_t size) noexcept { return _memNewUsingCRT(size, 0, nullptr); }

void memFree(void* p) noexcept { _memDelete(p); }

void* allocateWithStatus(size_t size, tFixedStatus& status) noexcept {
  // A status already in error skips the allocation, so the earlier error is kept.
  if (status.code < 0) return nullptr;
  void* p = _memNewUsingCRT(size, 0, nullptr);
  if (p == nullptr) reportRefusedAllocation(status);
  return p;
}

void haltTrace(const char*, ...) noexcept {}

void haltWithMessage(const char* text) noexcept { ssHalt(text); }

void haltOnStringLengthError() noexcept {
  haltTrace("basic_string");
  haltWithMessage("basic_string");
}
