// The state machine's steps against an engine that records the control codes
// it is given and fails the one a case names.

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

}  // namespace
