#pragma once
// Memory-full reports of the status-reporting containers.

namespace qxerr {
class Status;
}

// -52000 "qxapalerr_memoryFull" from the allocator unit when an allocation
// returned null; then makes sure a detail exists. Non-zero only when the code
// was taken and the detail is there.
int reportAllocatorMemoryFull(qxerr::Status& status) noexcept;

// The same code and source when a requested size overflows.
void reportAllocatorOverflow(qxerr::Status& status) noexcept;
