#pragma once
// The session state machine as data: for an action and the session's state S
// and previous state P, the engine control codes to run (forward steps on the
// caller's status, or undo steps each on a fresh status) and the new S and P.
// An action is named by the engine control code it asks for; S and P hold
// the engine's runtime states.

#include <cstdint>

#include "gel/tQXGEL.h"
#include "qxmdbg/tStatus2.h"

namespace nQXDMM220 {

enum class tStepKind : uint8_t { none, forward, undo };

// New S: a state, or kKeepState. New P: kKeepState, or kOldState (the S the
// action started from).
inline constexpr int32_t kKeepState = -100;
inline constexpr int32_t kOldState = -101;

struct tStateTransition {
  tQXGEL::_tControlCode action;
  int32_t sMin, sMax;  // the row applies to sMin <= S <= sMax
  int32_t pMin, pMax;  // and pMin <= P <= pMax
  tStepKind kind;
  uint8_t codeCount;
  tQXGEL::_tControlCode codes[3];
  int32_t newS;
  int32_t newP;
};

// The row for the action in the given states; null when none applies (a
// code that is no action changes nothing).
const tStateTransition* findStateTransition(tQXGEL::_tControlCode action, int32_t s, int32_t p) noexcept;

// The states to record once a row's steps ran: whether to write S and P, and
// their values. Nothing is written after an error.
struct tStateUpdate {
  bool writeS = false;
  int32_t s = 0;
  bool writeP = false;
  int32_t p = 0;
};

// Runs the row's engine steps from state `s` through `control(code,
// status)`: forward steps on the caller's status (the first error ends
// them), every undo step on a fresh status merged into the caller's, so each
// undo step runs whatever the earlier ones gave.
template <class tControl>
tStateUpdate runStateTransition(const tStateTransition& row, int32_t s, tControl&& control,
                                nQXMDBG100::tStatus2& status) {
  for (uint8_t i = 0; i < row.codeCount; ++i) {
    if (row.kind == tStepKind::forward) {
      if (status.isFatal()) break;
      control(row.codes[i], status);
      continue;
    }
    nQXMDBG100::tStatus2 fresh;
    control(row.codes[i], fresh);
    status.merge(fresh);
  }
  tStateUpdate update;
  if (status.isFatal()) return update;
  update.writeS = row.newS != kKeepState;
  update.s = row.newS;
  update.writeP = row.newP == kOldState;
  update.p = s;
  return update;
}

}  // namespace nQXDMM220
