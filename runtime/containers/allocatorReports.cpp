/*
 * Reports container allocation failures as a memory-full error at one fixed source location;
 * overflow uses the same code.
 */
#include "qxhtl/allocatorReports.h"

#include "qxerr/Status.h"
#include "qxrt/codes.h"
#include "qxrt/component.h"

namespace {

const tApalSourceLocation kAllocatorUnit = {"includes/qxhtl/err/Allocator", 32, qxrt::kComponent,
                                            qxrt::kMemoryFullConstant};

}  // namespace

// Returns 1 only if the status took the error and the detail could be reserved.
int reportAllocatorMemoryFull(qxerr::Status& status) noexcept {
  if (!status.setError(qxrt::kMemoryFull, kAllocatorUnit, nullptr)) return 0;
  return status.reserveDetail(2) != nullptr ? 1 : 0;
}

void reportAllocatorOverflow(qxerr::Status& status) noexcept {
  status.setError(qxrt::kMemoryFull, kAllocatorUnit, nullptr);
}
