#pragma once
// The source that allocateWithStatus names when an allocation is refused, for
// every form of the allocation unit.

#include <cstdint>

#include "qxerr/tFixedStatus.h"
#include "qxrt/codes.h"
#include "qxrt/component.h"
#include "qxrt/unitStatus.h"

inline void reportRefusedAllocation(tFixedStatus& status) noexcept {
  constexpr qxrt::tUnitStatus kAllocation{"includes/qxapal/protons/cppNewDelete/memoryAllocation"};
  constexpr int32_t kAllocateWithStatusLine = 62;
  kAllocation(status, qxrt::kMemoryFull, kAllocateWithStatusLine);
}
