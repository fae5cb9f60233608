#pragma once
// The source that allocateWithStatus names when an allocation is refused, for
// every form of the allocation unit.

#include <cstdint>

#include "qxerr/tFixedStatus.h"
#include "qxrt/codes.h"
#include "qxrt/component.h"

inline void reportRefusedAllocation(tFixedStatus& status) noexcept {
  constexpr char kAllocationUnit[] = "includes/qxapal/protons/cppNewDelete/memoryAllocation";
  constexpr uint64_t kAllocateWithStatusLine = 62;
  status.setCode(qxrt::kMemoryFull, qxrt::kComponent, kAllocationUnit, kAllocateWithStatusLine);
}
