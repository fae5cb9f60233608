// The session state machine both family drivers run: the rows reach each
// action's goal, and the steps run against an engine that records the control
// codes it is given and fails the one a case names.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driverCommon/sessionStateTable.h"

namespace {

using namespace nQXDMM220;
using nQXMDBG100::tStatus2;
using enum tQXGEL::_tControlCode;
using enum tQXGEL::_tRuntimeState;

constexpr int32_t kSmEngineFailure = -50400;
constexpr int32_t kSmEngineWarning = 17;
constexpr int kSmNoFailure = -1;

struct tSmCase {
  const char* name;
  tQXGEL::_tControlCode action;
  int32_t s;
  int32_t p;
  std::vector<tQXGEL::_tControlCode> codes;  // the control calls made
  int failingStep = kSmNoFailure;            // index of the control call that fails
  int32_t code = 0;                          // the caller's status afterwards
  int32_t newS = kKeepState;                 // kKeepState: not written
  int32_t newP = kKeepState;                 // kKeepState: not written
};

// clang-format off
const tSmCase kSmCases[] = {
    // Main road: initiate from idle reserves, commits and starts; the last
    // point stops back to P; close unreserves.
    {.name = "start_from_idle", .action = kControlStart, .s = kRuntimeUnreserved, .p = kRuntimeUnreserved,
     .codes = {kControlReserve, kControlCommit, kControlStart}, .newS = kRuntimeRunning, .newP = kRuntimeUnreserved},
    {.name = "commit_from_idle", .action = kControlCommit, .s = kRuntimeUnreserved, .p = kRuntimeUnreserved,
     .codes = {kControlReserve, kControlCommit}, .newS = kRuntimeCommitted, .newP = kRuntimeUnreserved},
    {.name = "start_after_commit", .action = kControlStart, .s = kRuntimeCommitted, .p = kRuntimeUnreserved,
     .codes = {kControlStart}, .newS = kRuntimeRunning, .newP = kRuntimeCommitted},
    {.name = "stop_back_to_committed", .action = kControlStop, .s = kRuntimeRunning, .p = kRuntimeCommitted,
     .codes = {kControlStop}, .newS = kRuntimeCommitted, .newP = kRuntimeRunning},
    {.name = "stop_back_to_idle", .action = kControlStop, .s = kRuntimeRunning, .p = kRuntimeUnreserved,
     .codes = {kControlStop, kControlUncommit, kControlUnreserve}, .newS = kRuntimeUnreserved,
     .newP = kRuntimeRunning},
    {.name = "unreserve_from_committed", .action = kControlUnreserve, .s = kRuntimeCommitted, .p = kRuntimeRunning,
     .codes = {kControlUncommit, kControlUnreserve}, .newS = kRuntimeUnreserved, .newP = kRuntimeCommitted},
    {.name = "start_while_running", .action = kControlStart, .s = kRuntimeRunning, .p = kRuntimeCommitted,
     .codes = {}, .newS = kRuntimeRunning, .newP = kRuntimeRunning},
    {.name = "reserve_when_reserved", .action = kControlReserve, .s = kRuntimeCommitted, .p = kRuntimeReserved,
     .codes = {}},
    // A failing forward step ends the steps and records nothing.
    {.name = "start_fails_at_commit", .action = kControlStart, .s = kRuntimeUnreserved, .p = kRuntimeUnreserved,
     .codes = {kControlReserve, kControlCommit}, .failingStep = 1, .code = kSmEngineFailure},
    {.name = "reserve_fails", .action = kControlReserve, .s = kRuntimeUnreserved, .p = kRuntimeUnreserved,
     .codes = {kControlReserve}, .failingStep = 0, .code = kSmEngineFailure},
    // Every undo step runs although an earlier one failed; nothing recorded.
    {.name = "unreserve_from_running_stop_fails", .action = kControlUnreserve, .s = kRuntimeRunning,
     .p = kRuntimeCommitted, .codes = {kControlStop, kControlUncommit, kControlUnreserve}, .failingStep = 0,
     .code = kSmEngineFailure},
    {.name = "uncommit_from_running_last_fails", .action = kControlUncommit, .s = kRuntimeRunning,
     .p = kRuntimeUnreserved, .codes = {kControlStop, kControlUncommit, kControlUnreserve}, .failingStep = 2,
     .code = kSmEngineFailure},
};
// clang-format on

void PrintTo(const tSmCase& c, std::ostream* os) { *os << c.name; }

class StateMachineSteps : public ::testing::TestWithParam<tSmCase> {};

TEST_P(StateMachineSteps, Table) {
  const tSmCase& c = GetParam();
  const tStateTransition* row = findStateTransition(c.action, c.s, c.p);
  ASSERT_NE(row, nullptr);
  std::vector<tQXGEL::_tControlCode> codes;
  int step = 0;
  tStatus2 status;
  const tStateUpdate update = runStateTransition(
      *row, c.s,
      [&](tQXGEL::_tControlCode code, tStatus2& st) {
        // An engine does nothing on an error status; the fresh undo statuses
        // must never carry one in.
        if (st.isFatal()) return;
        codes.push_back(code);
        if (step++ == c.failingStep) st.setCode(kSmEngineFailure, "test", "stateMachineTest", 1);
      },
      status);
  EXPECT_EQ(codes, c.codes);
  EXPECT_EQ(status.code, c.code);
  EXPECT_EQ(update.writeS, c.newS != kKeepState);
  if (update.writeS) {
    EXPECT_EQ(update.s, c.newS);
  }
  EXPECT_EQ(update.writeP, c.newP != kKeepState);
  if (update.writeP) {
    EXPECT_EQ(update.p, c.newP);
  }
}

INSTANTIATE_TEST_SUITE_P(Actions, StateMachineSteps, ::testing::ValuesIn(kSmCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(StateMachineSteps, WarningsOfStepsKeepTheNewStatesAndAnErrorOnEntryRunsNoForwardStep) {
  const tStateTransition* row = findStateTransition(kControlStart, 0, 0);
  ASSERT_NE(row, nullptr);
  tStatus2 warned;
  const tStateUpdate update = runStateTransition(
      *row, 0, [](tQXGEL::_tControlCode, tStatus2& st) { st.setCode(kSmEngineWarning, "test", "stateMachineTest", 2); },
      warned);
  EXPECT_EQ(warned.code, kSmEngineWarning);
  EXPECT_TRUE(update.writeS);
  EXPECT_EQ(update.s, 3);

  tStatus2 failed;
  failed.setCode(kSmEngineFailure, "test", "stateMachineTest", 3);
  int calls = 0;
  const tStateUpdate none = runStateTransition(*row, 0, [&](tQXGEL::_tControlCode, tStatus2&) { ++calls; }, failed);
  EXPECT_EQ(calls, 0);
  EXPECT_FALSE(none.writeS);
  EXPECT_FALSE(none.writeP);
}

// ---- session state table

// Where an engine control code takes the runtime.
int32_t stateAfter(tQXGEL::_tControlCode code) {
  switch (code) {
    case tQXGEL::kControlReserve: return tQXGEL::kRuntimeReserved;
    case tQXGEL::kControlCommit: return tQXGEL::kRuntimeCommitted;
    case tQXGEL::kControlStart: return tQXGEL::kRuntimeRunning;
    case tQXGEL::kControlStop: return tQXGEL::kRuntimeCommitted;
    case tQXGEL::kControlUncommit: return tQXGEL::kRuntimeReserved;
    case tQXGEL::kControlUnreserve: return tQXGEL::kRuntimeUnreserved;
  }
  return -1;
}

TEST(SessionStateTable, EveryStateHasOneRowThatReachesTheActionsGoal) {
  for (uint32_t a = tQXGEL::kControlReserve; a <= tQXGEL::kControlUnreserve; ++a) {
    const auto action = static_cast<tQXGEL::_tControlCode>(a);
    for (int32_t s = 0; s <= 3; ++s) {
      for (int32_t p = -1; p <= 3; ++p) {
        const tStateTransition* row = findStateTransition(action, s, p);
        ASSERT_NE(row, nullptr) << action << " " << s << " " << p;
        // The codes walk the runtime one state at a time from S.
        int32_t state = s;
        for (uint8_t i = 0; i < row->codeCount; ++i) {
          const bool up = row->codes[i] <= tQXGEL::kControlStart;
          // Forward codes equal the state they leave; undo codes leave 3, 2, 1.
          EXPECT_EQ(int32_t(row->codes[i]), up ? state : 6 - state) << "code " << i << " from " << state;
          state = stateAfter(row->codes[i]);
        }
        EXPECT_EQ(row->kind == tStepKind::forward, row->codeCount > 0 && row->codes[0] <= tQXGEL::kControlStart);
        EXPECT_EQ(row->kind == tStepKind::undo, row->codeCount > 0 && row->codes[0] >= tQXGEL::kControlStop);
        const int32_t newS = row->newS == kKeepState ? s : row->newS;
        EXPECT_EQ(newS, state) << "the recorded state is where the codes end";
        // A forward action reaches its goal; stop undoes what the start did
        // implicitly (P), uncommit what the commit did.
        int32_t goal = s;
        switch (action) {
          case tQXGEL::kControlReserve: goal = s > 0 ? s : 1; break;
          case tQXGEL::kControlCommit: goal = s > 1 ? s : 2; break;
          case tQXGEL::kControlStart: goal = 3; break;
          case tQXGEL::kControlStop: goal = s < 3 ? s : (p <= 0 ? 0 : (p == 1 ? 1 : 2)); break;
          case tQXGEL::kControlUncommit: goal = s <= 1 ? s : (p > 0 ? 1 : 0); break;
          case tQXGEL::kControlUnreserve: goal = 0; break;
        }
        EXPECT_EQ(newS, goal) << "action " << action << " from " << s << " with P " << p;
        const bool acts = row->codeCount > 0 || (action == tQXGEL::kControlStart && s == 3);
        EXPECT_EQ(row->newP, acts ? kOldState : kKeepState);
      }
    }
  }
  // Codes that are no action change nothing.
  EXPECT_EQ(findStateTransition(static_cast<tQXGEL::_tControlCode>(6), 0, 0), nullptr);
  EXPECT_EQ(findStateTransition(static_cast<tQXGEL::_tControlCode>(-1), 0, 0), nullptr);
}

}  // namespace
