/*
 * Looks up what a session action does to the state pair S and P in a constant table. Each row
 * gives the action, inclusive ranges for both states, the control steps and the states that
 * follow. findStateTransition returns the fitting row and changes nothing itself, so running the
 * steps and storing the new states is left to its caller. P matters because it decides how far a
 * stop or uncommit goes back: a session started from reserved (S 3, P 1) stops into 1, one started
 * from committed into 2.
 */
#include "qxdmm20/sessionStateTable.h"

#include <cstdint>
#include <iterator>

namespace nQXDMM220 {

namespace {

// As range ends these leave a side open, so a row from kLow to kHigh ignores that state.
constexpr int32_t kLow = INT32_MIN;
constexpr int32_t kHigh = INT32_MAX;
constexpr tStepKind none = tStepKind::none;
constexpr tStepKind fwd = tStepKind::forward;
constexpr tStepKind undo = tStepKind::undo;

// One row per line: action, S range, P range, steps, codes, new S, new P.
constexpr tStateTransition kTransitions[] = {
    {kActionReserve, 1, kHigh, kLow, kHigh, none, 0, {}, kKeepState, kKeepState},
    {kActionReserve, 0, 0, kLow, kHigh, fwd, 1, {kControlReserve}, 1, kOldState},
    {kActionCommit, 2, kHigh, kLow, kHigh, none, 0, {}, kKeepState, kKeepState},
    {kActionCommit, 1, 1, kLow, kHigh, fwd, 1, {kControlCommit}, 2, kOldState},
    {kActionCommit, 0, 0, kLow, kHigh, fwd, 2, {kControlReserve, kControlCommit}, 2, kOldState},
    {kActionStart, 0, 0, kLow, kHigh, fwd, 3, {kControlReserve, kControlCommit, kControlStart}, 3, kOldState},
    {kActionStart, 1, 1, kLow, kHigh, fwd, 2, {kControlCommit, kControlStart}, 3, kOldState},
    {kActionStart, 2, 2, kLow, kHigh, fwd, 1, {kControlStart}, 3, kOldState},
    {kActionStart, 3, 3, kLow, kHigh, none, 0, {}, 3, kOldState},
    {kActionStop, kLow, 2, kLow, kHigh, none, 0, {}, kKeepState, kKeepState},
    {kActionStop, 3, 3, kLow, 0, undo, 3, {kControlStop, kControlUncommit, kControlUnreserve}, 0, kOldState},
    {kActionStop, 3, 3, 1, 1, undo, 2, {kControlStop, kControlUncommit}, 1, kOldState},
    {kActionStop, 3, 3, 2, kHigh, undo, 1, {kControlStop}, 2, kOldState},
    {kActionUncommit, kLow, 1, kLow, kHigh, none, 0, {}, kKeepState, kKeepState},
    {kActionUncommit, 2, 2, 1, kHigh, undo, 1, {kControlUncommit}, 1, kOldState},
    {kActionUncommit, 2, 2, kLow, 0, undo, 2, {kControlUncommit, kControlUnreserve}, 0, kOldState},
    {kActionUncommit, 3, 3, 1, kHigh, undo, 2, {kControlStop, kControlUncommit}, 1, kOldState},
    {kActionUncommit, 3, 3, kLow, 0, undo, 3, {kControlStop, kControlUncommit, kControlUnreserve}, 0, kOldState},
    {kActionUnreserve, kLow, 0, kLow, kHigh, none, 0, {}, kKeepState, kKeepState},
    {kActionUnreserve, 1, 1, kLow, kHigh, undo, 1, {kControlUnreserve}, 0, kOldState},
    {kActionUnreserve, 2, 2, kLow, kHigh, undo, 2, {kControlUncommit, kControlUnreserve}, 0, kOldState},
    {kActionUnreserve, 3, 3, kLow, kHigh, undo, 3, {kControlStop, kControlUncommit, kControlUnreserve}, 0, kOldState},
};
// Adding or removing a row must change this count too.
static_assert(std::size(kTransitions) == 22);

}  // namespace

// The rows of one action do not overlap, so at most one fits and their order has no effect. Keep
// it so when adding a row, since the first match wins. The result points into the constant table
// and stays valid.
const tStateTransition* findStateTransition(int32_t action, int32_t s, int32_t p) noexcept {
  for (const tStateTransition& row : kTransitions) {
    if (row.action == action && s >= row.sMin && s <= row.sMax && p >= row.pMin && p <= row.pMax) return &row;
  }
  // Reached for an unknown action and for states outside the rows, such as S = 4 on a start or S =
  // -1 on a reserve.
  return nullptr;
}

}  // namespace nQXDMM220
