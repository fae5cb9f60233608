#pragma once
// Test control of the remote-session manager. Never included by product
// code: the product has no way to set the enabling conditions.

#include "remote/tRemoteSessionManager.h"

namespace qxdmmPAL {

struct tRemoteSessionManagerTesting {
  static void setAllocationConditions(tRemoteSessionManager& manager, int32_t first, int32_t second) {
    manager._allocationCondition1 = first;
    manager._allocationCondition2 = second;
  }
  static void setServerAllocated(tRemoteSessionManager& manager, bool allocated) {
    manager._serverAllocated = allocated ? 1 : 0;
  }
};

}  // namespace qxdmmPAL
