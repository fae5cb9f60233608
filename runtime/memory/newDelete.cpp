// Library-local allocation operators. They never throw: a refused allocation
// returns null, and -fcheck-new makes every new-expression test for it before
// running a constructor. The export list keeps them local to each library, so
// they never interpose on the process.
#include <new>

#include "qxrt/memory.h"

void* operator new(std::size_t size) { return _memNewUsingCRT(size, 0, nullptr); }
void* operator new[](std::size_t size) { return _memNewUsingCRT(size, 0, nullptr); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return _memNewUsingCRT(size, 0, nullptr); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return _memNewUsingCRT(size, 0, nullptr); }

void* operator new(std::size_t size, tMemAllocationFlags flags, int32_t* status) noexcept {
  return _memNewUsingCRT(size, flags, status);
}
void* operator new[](std::size_t size, tMemAllocationFlags flags, int32_t* status) noexcept {
  return _memNewUsingCRT(size, flags, status);
}

void operator delete(void* p) noexcept { _memDelete(p); }
void operator delete[](void* p) noexcept { _memDelete(p); }
void operator delete(void* p, std::size_t) noexcept { _memDelete(p); }
void operator delete[](void* p, std::size_t) noexcept { _memDelete(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { _memDelete(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { _memDelete(p); }
void operator delete(void* p, tMemAllocationFlags, int32_t*) noexcept { _memDelete(p); }
void operator delete[](void* p, tMemAllocationFlags, int32_t*) noexcept { _memDelete(p); }
