#pragma once
// Test control of the platform allocator. Never included by product code.
//
// Allocation failure: failAllocation(n) makes the n-th call of _memNewUsingCRT
// from now (n >= 1) return null; with `andLater` every call after it fails too.
// The hook is off until armed and is disarmed by disarm() or by a single
// failure that has fired. All of it is thread-safe.
//
// Counters count every call since the process started: allocations (attempts),
// failures, _memDelete calls (null included) and blocks currently live.

#include <cstdint>

#include "qxpalu/export.h"

namespace qxpalu_test {

struct tAllocationCounters {
  uint64_t allocations;
  uint64_t failures;
  uint64_t deletes;
  int64_t liveBlocks;
};

QXPALU_API void failAllocation(uint64_t nth, bool andLater = false);
QXPALU_API void disarm();
QXPALU_API bool armed();
// Number of allocations refused since the hook was last armed.
QXPALU_API uint64_t refusedSinceArmed();
QXPALU_API tAllocationCounters counters();

}  // namespace qxpalu_test
