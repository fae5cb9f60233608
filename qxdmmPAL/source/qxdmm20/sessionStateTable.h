#pragma once
// The session state machine as data: for an action and the session's state S
// and previous state P, the engine control codes to run (forward steps on the
// caller's status, or undo steps each on a fresh status) and the new S and P.

#include <cstdint>

namespace nQXDMM220 {

enum tSessionState : int32_t {
  kSessionIdle = 0,
  kSessionReserved = 1,
  kSessionCommitted = 2,
  kSessionRunning = 3,
};

enum tSessionAction : int32_t {
  kActionReserve = 0,
  kActionCommit = 1,
  kActionStart = 2,
  kActionStop = 3,
  kActionUncommit = 4,
  kActionUnreserve = 5,
};

// The engine's control codes use the same numbers as the actions.
enum tEngineControl : uint32_t {
  kControlReserve = 0,
  kControlCommit = 1,
  kControlStart = 2,
  kControlStop = 3,
  kControlUncommit = 4,
  kControlUnreserve = 5,
};

enum class tStepKind : uint8_t { none, forward, undo };

// New S: a state, or kKeepState. New P: kKeepState, or kOldState (the S the
// action started from).
inline constexpr int32_t kKeepState = -100;
inline constexpr int32_t kOldState = -101;

struct tStateTransition {
  tSessionAction action;
  int32_t sMin, sMax;  // the row applies to sMin <= S <= sMax
  int32_t pMin, pMax;  // and pMin <= P <= pMax
  tStepKind kind;
  uint8_t codeCount;
  tEngineControl codes[3];
  int32_t newS;
  int32_t newP;
};

// The row for the action in the given states; null when none applies (action
// codes above 5 change nothing).
const tStateTransition* findStateTransition(int32_t action, int32_t s, int32_t p) noexcept;

}  // namespace nQXDMM220
