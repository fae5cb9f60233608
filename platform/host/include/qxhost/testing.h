#pragma once
// Test control of the host driver's remote-session functions. Never included
// by product code.

#include <cstdint>
#include <string>

#include "qxhost/remoteSessions.h"

namespace qxhost_test {

struct tCounters {
  uint64_t allocations;
  uint64_t frees;
  uint64_t revocations;
};

// Results the functions answer from now on (0 until set).
QXHOST_API void setAllocateResult(int32_t result);
QXHOST_API void setRevokeResult(int32_t result);
QXHOST_API tCounters counters();
// The arguments of the last allocation and of the last free or revocation.
QXHOST_API std::string lastAllocatedName();
QXHOST_API uint32_t lastSession();
// Results back to 0, counters and records cleared.
QXHOST_API void reset();

}  // namespace qxhost_test
