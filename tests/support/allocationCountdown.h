#pragma once
// A test program that links this unit (as an object, never from an archive)
// has its global allocation operators replaced by counting ones that, when
// armed, refuse the nth allocation from the arming on, or every allocation
// from the nth on: the throwing forms then throw std::bad_alloc, the
// non-throwing forms return null. Libraries the program loads that use the
// standard operators get them too. Allocation sweeps (allocationSweep.h) of
// such a program drive these operators instead of the platform allocator.

#include <cstdint>

namespace qxtest::countdown {

void arm(uint64_t nth, bool andLater = false);
void disarm();
// Allocations refused since the last arming.
uint64_t refusedSinceArmed();
// Blocks allocated and not yet freed, and allocations asked for, since start.
int64_t liveBlocks();
uint64_t allocations();

}  // namespace qxtest::countdown
