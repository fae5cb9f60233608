// Allocation of the auxiliary library's runtime set. That library keeps the
// standard operators and throws internally, so its runtime takes storage from
// the non-throwing standard forms: a failure is a null pointer that the caller
// reports (-52000), and nothing here halts or reaches the platform allocator.
#include <new>

#include "qxrt/memory.h"
#include "refusedAllocation.h"

void* memAllocate(size_t size) noexcept { return ::operator new(size, std::nothrow); }

void memFree(void* p) noexcept { ::operator delete(p); }

void* allocateWithStatus(size_t size, tFixedStatus& status) noexcept {
  if (status.code < 0) return nullptr;
  void* p = ::operator new(size, std::nothrow);
  if (p == nullptr) reportRefusedAllocation(status);
  return p;
}
