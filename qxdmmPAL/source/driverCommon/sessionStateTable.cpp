/*
 * Holds the transitions of the session state machine and finds the row for an action. Forward rows
 * climb from state 0 towards 3, and undo rows step back down. P records the state the last change
 * started from, which tells a stop how far to go back: a start from 0 leaves S 3 and P 0, so the
 * stop undoes all three steps, while a start from 2 leaves P 2 and the stop returns to 2.
 */
#include "driverCommon/sessionStateTable.h"

#include <cstdint>
#include <iterator>

namespace nQXDMM220 {

namespace {

using enum tQXGEL::_tControlCode;

// Open ends for the ranges, so the inclusive comparisons in the look-up need no special case; a
// stop with a negative S still matches its row without steps.
constexpr int32_t kLow = INT32_MIN;
constexpr int32_t kHigh = INT32_MAX;
constexpr tStepKind none = tStepKind::none;
constexpr tStepKind fwd = tStepKind::forward;
constexpr tStepKind undo = tStepKind::undo;

// One row per line: action, S range, P range, steps, codes, new S, new P. An
// action is the code of the engine control it asks for.
constexpr tStateTransition kTransitions[] = {
    {kControlReserve, 1, kHigh, kLow, kHigh, none, 0, {}, kKeepState, kKeepState},
    {kControlReserve, 0, 0, kLow, kHigh, fwd, 1, {kControlReserve}, 1, kOldState},
    {kControlCommit, 2, kHigh, kLow, kHigh, none, 0, {}, kKeepState, kKeepState},
    {kControlCommit, 1, 1, kLow, kHigh, fwd, 1, {kControlCommit}, 2, kOldState},
    {kControlCommit, 0, 0, kLow, kHigh, fwd, 2, {kControlReserve, kControlCommit}, 2, kOldState},
    {kControlStart, 0, 0, kLow, kHigh, fwd, 3, {kControlReserve, kControlCommit, kControlStart}, 3, kOldState},
    {kControlStart, 1, 1, kLow, kHigh, fwd, 2, {kControlCommit, kControlStart}, 3, kOldState},
    {kControlStart, 2, 2, kLow, kHigh, fwd, 1, {kControlStart}, 3, kOldState},
    {kControlStart, 3, 3, kLow, kHigh, none, 0, {}, 3, kOldState},
    {kControlStop, kLow, 2, kLow, kHigh, none, 0, {}, kKeepState, kKeepState},
    {kControlStop, 3, 3, kLow, 0, undo, 3, {kControlStop, kControlUncommit, kControlUnreserve}, 0, kOldState},
    {kControlStop, 3, 3, 1, 1, undo, 2, {kControlStop, kControlUncommit}, 1, kOldState},
    {kControlStop, 3, 3, 2, kHigh, undo, 1, {kControlStop}, 2, kOldState},
    {kControlUncommit, kLow, 1, kLow, kHigh, none, 0, {}, kKeepState, kKeepState},
    {kControlUncommit, 2, 2, 1, kHigh, undo, 1, {kControlUncommit}, 1, kOldState},
    {kControlUncommit, 2, 2, kLow, 0, undo, 2, {kControlUncommit, kControlUnreserve}, 0, kOldState},
    {kControlUncommit, 3, 3, 1, kHigh, undo, 2, {kControlStop, kControlUncommit}, 1, kOldState},
    {kControlUncommit, 3, 3, kLow, 0, undo, 3, {kControlStop, kControlUncommit, kControlUnreserve}, 0, kOldState},
    {kControlUnreserve, kLow, 0, kLow, kHigh, none, 0, {}, kKeepState, kKeepState},
    {kControlUnreserve, 1, 1, kLow, kHigh, undo, 1, {kControlUnreserve}, 0, kOldState},
    {kControlUnreserve, 2, 2, kLow, kHigh, undo, 2, {kControlUncommit, kControlUnreserve}, 0, kOldState},
    {kControlUnreserve, 3, 3, kLow, kHigh, undo, 3, {kControlStop, kControlUncommit, kControlUnreserve}, 0, kOldState},
};
// Change this count together with the table. The ranges of one action's rows must not overlap: as
// they stand, one row at most fits, so their order does not matter. A start in state 3 runs
// nothing yet records P 3, so the next stop ends in state 2.
static_assert(std::size(kTransitions) == 22);

}  // namespace

const tStateTransition* findStateTransition(tQXGEL::_tControlCode action, int32_t s, int32_t p) noexcept {
  for (const tStateTransition& row : kTransitions) {
    // Both ends of each range count as inside. An uncommit with S 2 and P 1 goes to state 1, but
    // with P 0 it also unreserves and goes to 0.
    if (row.action == action && s >= row.sMin && s <= row.sMax && p >= row.pMin && p <= row.pMax) return &row;
  }
  // Reached for states the table leaves out, such as a reserve with S -1. Otherwise the result
  // points into the constant table, so it stays valid and is not to be freed.
  return nullptr;
}

}  // namespace nQXDMM220
