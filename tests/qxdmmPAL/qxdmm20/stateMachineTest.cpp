// The state machine's steps against an engine that records the control codes
// it is given and fails the one a case names.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qxdmm20/sessionStateTable.h"

namespace {

using namespace nQXDMM220;
using nQXMDBG100::tStatus2;

constexpr int32_t kSmEngineFailure = -50400;
constexpr int32_t kSmEngineWarning = 17;
constexpr int kSmNoFailure = -1;

struct tSmCase {
  const char* name;
  int32_t action;
  int32_t s;
  int32_t p;
  int failingStep;  // index of the control call that fails, or kSmNoFailure
  std::vector<uint32_t> codes;
  int32_t code;   // the caller's status afterwards
  int32_t newS;   // kKeepState: not written
  int32_t newP;   // kKeepState: not written
};

const tSmCase kSmCases[] = {
    // Main road: initiate from idle reserves, commits and starts; the last
    // point stops back to P; close unreserves.
    {"start_from_idle", kActionStart, 0, 0, kSmNoFailure, {0, 1, 2}, 0, 3, 0},
    {"commit_from_idle", kActionCommit, 0, 0, kSmNoFailure, {0, 1}, 0, 2, 0},
    {"start_after_commit", kActionStart, 2, 0, kSmNoFailure, {2}, 0, 3, 2},
    {"stop_back_to_committed", kActionStop, 3, 2, kSmNoFailure, {3}, 0, 2, 3},
    {"stop_back_to_idle", kActionStop, 3, 0, kSmNoFailure, {3, 4, 5}, 0, 0, 3},
    {"unreserve_from_committed", kActionUnreserve, 2, 3, kSmNoFailure, {4, 5}, 0, 0, 2},
    {"start_while_running", kActionStart, 3, 2, kSmNoFailure, {}, 0, 3, 3},
    {"reserve_when_reserved", kActionReserve, 2, 1, kSmNoFailure, {}, 0, kKeepState, kKeepState},
    // A failing forward step ends the steps and records nothing.
    {"start_fails_at_commit", kActionStart, 0, 0, 1, {0, 1}, kSmEngineFailure, kKeepState, kKeepState},
    {"reserve_fails", kActionReserve, 0, 0, 0, {0}, kSmEngineFailure, kKeepState, kKeepState},
    // Every undo step runs although an earlier one failed; nothing recorded.
    {"unreserve_from_running_stop_fails", kActionUnreserve, 3, 2, 0, {3, 4, 5}, kSmEngineFailure, kKeepState,
     kKeepState},
    {"uncommit_from_running_last_fails", kActionUncommit, 3, 0, 2, {3, 4, 5}, kSmEngineFailure, kKeepState,
     kKeepState},
};

void PrintTo(const tSmCase& c, std::ostream* os) { *os << c.name; }

class StateMachineSteps : public ::testing::TestWithParam<tSmCase> {};

TEST_P(StateMachineSteps, Table) {
  const tSmCase& c = GetParam();
  const tStateTransition* row = findStateTransition(c.action, c.s, c.p);
  ASSERT_NE(row, nullptr);
  std::vector<uint32_t> codes;
  int step = 0;
  tStatus2 status;
  const tStateUpdate update = runStateTransition(
      *row, c.s,
      [&](tEngineControl code, tStatus2& st) {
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
  const tStateTransition* row = findStateTransition(kActionStart, 0, 0);
  ASSERT_NE(row, nullptr);
  tStatus2 warned;
  const tStateUpdate update = runStateTransition(
      *row, 0, [](tEngineControl, tStatus2& st) { st.setCode(kSmEngineWarning, "test", "stateMachineTest", 2); },
      warned);
  EXPECT_EQ(warned.code, kSmEngineWarning);
  EXPECT_TRUE(update.writeS);
  EXPECT_EQ(update.s, 3);

  tStatus2 failed;
  failed.setCode(kSmEngineFailure, "test", "stateMachineTest", 3);
  int calls = 0;
  const tStateUpdate none = runStateTransition(*row, 0, [&](tEngineControl, tStatus2&) { ++calls; }, failed);
  EXPECT_EQ(calls, 0);
  EXPECT_FALSE(none.writeS);
  EXPECT_FALSE(none.writeP);
}

}  // namespace
