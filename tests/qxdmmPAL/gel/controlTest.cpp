// Runtime control: the control codes over the six transitions, what each
// sends to which primitive, and how failures leave the runtime.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "driverCommon/qxdmmAttributes.h"
#include "driverCommon/qxdmmCodes.h"
#include "engineFixture.h"
#include "qxmrl/codes.h"
#include "qxmrl/testing.h"

namespace geltest {
namespace {

using tSteps = std::vector<std::string>;
// This full supervisor name is what failNext takes to make the AI control fail; the step lists
// show the same primitive by its short role, AI.
constexpr const char* kAI = "nQXSLD110::tAIControlPrimitiveSupervisor";

// What each transition sends with DMA transfers; with programmed I/O only
// the AI control's operation.
const tSteps kCommitDMA = {"op1 UMS", "op1 TAP", "op1 COORD", "op1 AI"};
// Start runs from the buffer stream towards the AI control, which comes last.
const tSteps kStartDMA = {"op2 UMS", "op2 COORD", "op2 TAP", "op2 AI"};
// Stop is the exact reverse of start: the AI control goes first and the buffer stream last.
const tSteps kStopDMA = {"op3 AI", "op3 TAP", "op3 COORD", "op3 UMS"};
// Uncommit keeps the order of stop, so it is not the mirror of commit: the tap comes before the
// coordinator in both.
const tSteps kUncommitDMA = {"op4 AI", "op4 TAP", "op4 COORD", "op4 UMS"};

// Taking the left side by value lets a chain of lists grow one copy without touching the shared
// constants. For example, tSteps{"reserve"} + kCommitDMA gives five steps and leaves kCommitDMA at
// four.
tSteps operator+(tSteps a, const tSteps& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Tests call prepare, then reach, then run the codes under test and compare steps() with the
// expected list. The order matters because reach clears the event log, so steps() holds only what
// came after it.
class Control : public EngineTest {
 protected:
  // A device ready to deploy with the mode; the first build is done by the
  // first control code.
  void prepare(tMode mode) {
    // The device must not be simulated: a simulated one keeps programmed I/O whatever mode is set,
    // and the DMA expectations would fail.
    create(qxtest::kPXIV31A, false);
    attachHead();
    tStatus2 status;
    engine->setDataTransferMode(mode, status);
    engine->setStreamBufferSize(4000, status);
    engine->setAcqSize(100, status);
    // One status passes through all three setters, so this single check covers them. A failed
    // ASSERT leaves only prepare, and the calling test goes on.
    ASSERT_EQ(status.code, 0);
  }
  // Each call starts with a fresh status, so the returned code belongs to this control code alone
  // and an earlier error cannot block or hide it.
  int32_t run(tQXGEL::_tControlCode code) {
    tStatus2 status;
    engine->control(code, status);
    return status.code;
  }
  // Brings the runtime to the state through the control codes.
  void reach(tQXGEL::_tRuntimeState state) {
    // The target state's value is the index, so the table depends on the numbering of the states:
    // committed must be 2 and running 3. One code is enough for each because the runtime takes the
    // missing transitions itself; a start from idle also reserves and commits.
    static const tQXGEL::_tControlCode kWay[] = {tQXGEL::kControlReserve, tQXGEL::kControlReserve,
                                                 tQXGEL::kControlCommit, tQXGEL::kControlStart};
    // For the unreserved state no code is sent, so the first build is still to come and its
    // "apply" shows up in the steps of the test.
    if (state != tQXGEL::kRuntimeUnreserved) {
      ASSERT_EQ(run(kWay[state]), 0);
    }
    ASSERT_EQ(inspect().state(), state);
    // Drops the events of getting here, so that steps() begins with the code under test.
    qxmrl_test::clearEvents();
  }
  // The AI control and the buffer streams name no device in their settings.
  void failNext(const char* supervisor, uint32_t operation, int32_t code = -1234) {
    const std::string role = qxmrl_test::supervisorRole(supervisor);
    // The device is part of what a scripted reply is matched on, so the tap and the coordinator
    // need the session's device and the others the nil GUID.
    const bool named = role == "TAP" || role == "COORD";
    qxmrl_test::scriptPrimitive(named ? session->device() : nQXORB100::tGUID(), supervisor, operation,
                                qxmrl_test::failureReply(code));
  }
};

// One row sets the mode, brings the runtime to "from", runs the codes in order and expects each to
// return 0. The steps are those of all codes together, and the state is the one after the last
// code.
struct tTransitionRow {
  const char* name;
  tMode mode;
  tQXGEL::_tRuntimeState from;
  std::vector<tQXGEL::_tControlCode> codes;
  tSteps steps;
  tQXGEL::_tRuntimeState state;
};

// An undoing code goes back to the state in which the implicit work began. Start from idle also
// reserves and commits, so its stop ends unreserved; start from committed only starts, so its stop
// ends committed.
TEST_F(Control, EachCodeTakesTheStepsItsStateNeedsAndUndoesWhatItDidImplicitly) {
  // The rows that begin in the running state got there by one start from idle, so everything below
  // was implicit and a single uncommit unwinds down to unreserved. In the row that commits from
  // reserved, the reservation was asked for explicitly and survives the uncommit.
  const tTransitionRow rows[] = {
      {"start from idle", kDMA, tQXGEL::kRuntimeUnreserved, {tQXGEL::kControlStart},
       tSteps{"apply", "reserve"} + kCommitDMA + kStartDMA, tQXGEL::kRuntimeRunning},
      {"start, stop from idle", kDMA, tQXGEL::kRuntimeUnreserved, {tQXGEL::kControlStart, tQXGEL::kControlStop},
       tSteps{"apply", "reserve"} + kCommitDMA + kStartDMA + kStopDMA + kUncommitDMA + tSteps{"unreserve"},
       tQXGEL::kRuntimeUnreserved},
      {"start, stop from reserved", kDMA, tQXGEL::kRuntimeReserved, {tQXGEL::kControlStart, tQXGEL::kControlStop},
       kCommitDMA + kStartDMA + kStopDMA + kUncommitDMA, tQXGEL::kRuntimeReserved},
      {"start, stop from committed", kDMA, tQXGEL::kRuntimeCommitted, {tQXGEL::kControlStart, tQXGEL::kControlStop},
       kStartDMA + kStopDMA, tQXGEL::kRuntimeCommitted},
      {"commit, uncommit from idle", kDMA, tQXGEL::kRuntimeUnreserved,
       {tQXGEL::kControlCommit, tQXGEL::kControlUncommit},
       tSteps{"apply", "reserve"} + kCommitDMA + kUncommitDMA + tSteps{"unreserve"}, tQXGEL::kRuntimeUnreserved},
      {"commit, uncommit from reserved", kDMA, tQXGEL::kRuntimeReserved,
       {tQXGEL::kControlCommit, tQXGEL::kControlUncommit}, kCommitDMA + kUncommitDMA, tQXGEL::kRuntimeReserved},
      {"uncommit, running since a start from idle", kDMA, tQXGEL::kRuntimeRunning, {tQXGEL::kControlUncommit},
       kStopDMA + kUncommitDMA + tSteps{"unreserve"}, tQXGEL::kRuntimeUnreserved},
      {"uncommit, committed from reserved", kDMA, tQXGEL::kRuntimeReserved,
       {tQXGEL::kControlCommit, tQXGEL::kControlStart, tQXGEL::kControlUncommit},
       kCommitDMA + kStartDMA + kStopDMA + kUncommitDMA, tQXGEL::kRuntimeReserved},
      {"unreserve while running", kDMA, tQXGEL::kRuntimeRunning, {tQXGEL::kControlUnreserve},
       kStopDMA + kUncommitDMA + tSteps{"unreserve"}, tQXGEL::kRuntimeUnreserved},
      {"codes that find nothing to do", kDMA, tQXGEL::kRuntimeReserved,
       {tQXGEL::kControlReserve, tQXGEL::kControlStop, tQXGEL::kControlUncommit}, {}, tQXGEL::kRuntimeReserved},
      {"programmed I/O, start and stop", kPIO, tQXGEL::kRuntimeUnreserved,
       {tQXGEL::kControlStart, tQXGEL::kControlStop},
       {"apply", "reserve", "op1 AI", "op2 AI", "op3 AI", "op4 AI", "unreserve"}, tQXGEL::kRuntimeUnreserved},
  };
  for (const tTransitionRow& row : rows) {
    SCOPED_TRACE(row.name);
    prepare(row.mode);
    reach(row.from);
    for (tQXGEL::_tControlCode code : row.codes) EXPECT_EQ(run(code), 0) << code;
    // The log has run since reach, so "start, stop from reserved" compares sixteen operations:
    // four each for commit, start, stop and uncommit.
    EXPECT_EQ(steps(), row.steps);
    EXPECT_EQ(inspect().state(), row.state);
    // The programmed I/O row ends unreserved, so both stages must be back at none although the
    // tap, coordinator and buffer stream were sent no operation.
    if (row.mode == kPIO) {
      EXPECT_EQ(inspect().dmaStage(), tQXGEL::kStageNone);
      EXPECT_EQ(inspect().bufferStreamStage(), tQXGEL::kStageNone);
    }
    EXPECT_EQ(qxmrl_test::illegalTransitions(), 0u);
    // Some rows end reserved, committed or running, so the runtime is given back before the next
    // row prepares a new device. The result is ignored, as there may be nothing left to do.
    run(tQXGEL::kControlUnreserve);
  }
}

// With programmed I/O only the AI control is committed and started, so the two stream stages stop
// at reserved while the runtime itself reports running.
TEST_F(Control, WithProgrammedIOTheStreamStagesStayReserved) {
  prepare(kPIO);
  reach(tQXGEL::kRuntimeRunning);
  EXPECT_EQ(inspect().dmaStage(), tQXGEL::kStageReserved);
  EXPECT_EQ(inspect().bufferStreamStage(), tQXGEL::kStageReserved);
  EXPECT_EQ(run(tQXGEL::kControlUnreserve), 0);
}

TEST_F(Control, AFailingStopKeepsItsErrorAndTheUnwindingStillEndsIdle) {
  prepare(kDMA);
  reach(tQXGEL::kRuntimeRunning);
  // The failure is put on operation 3, the stop. Its code differs from the default so that the
  // check below can tell the first error from that of the uncommit, which fails as well.
  failNext(kAI, 3, -4711);
  EXPECT_EQ(run(tQXGEL::kControlUnreserve), -4711);
  // The stop fails and recovers; the uncommit finds the runtime released and
  // recovers again; the unreserve has nothing left to do.
  EXPECT_EQ(steps(), (tSteps{"op3 AI !", "recover", "op4 AI !", "recover"}));
  EXPECT_EQ(inspect().state(), tQXGEL::kRuntimeUnreserved);
  // The tap, coordinator and buffer stream were sent no stop or uncommit here; the recovery alone
  // has to bring both stages back to none.
  EXPECT_EQ(inspect().dmaStage(), tQXGEL::kStageNone);
  EXPECT_EQ(inspect().bufferStreamStage(), tQXGEL::kStageNone);
}

TEST_F(Control, AnUnknownCodeIsRefusedAndChangesNothing) {
  prepare(kDMA);
  reach(tQXGEL::kRuntimeReserved);
  tStatus2 status;
  // The value 6 is none of the control codes, hence the cast.
  engine->control(static_cast<tQXGEL::_tControlCode>(6), status);
  EXPECT_EQ(status.code, nQXDMM220::kInvalidControlCode);
  EXPECT_STREQ(status.getFile(), "source/gel/tQXGEL");
  EXPECT_TRUE(steps().empty());
  EXPECT_EQ(inspect().state(), tQXGEL::kRuntimeReserved);
  run(tQXGEL::kControlUnreserve);
}

TEST_F(Control, ACommittedRuntimeIsUncommittedToTakeChangedSettings) {
  prepare(kDMA);
  reach(tQXGEL::kRuntimeCommitted);
  tStatus2 status;
  // The changed rate is only noted here. The next control code has to bring it into the runtime.
  engine->setEffectiveRate(5000.0, status);
  EXPECT_EQ(run(tQXGEL::kControlCommit), 0);
  // New settings are applied only to an uncommitted runtime, so the commit first uncommits. The
  // reservation is kept: no "unreserve" or "reserve" appears around the apply.
  EXPECT_EQ(steps(), kUncommitDMA + tSteps{"apply"} + kCommitDMA);
  // The state is committed before and after, so only the steps above show that the settings were
  // taken.
  EXPECT_EQ(inspect().state(), tQXGEL::kRuntimeCommitted);
  // Nothing changed: a commit of the committed runtime sends nothing.
  qxmrl_test::clearEvents();
  EXPECT_EQ(run(tQXGEL::kControlCommit), 0);
  EXPECT_TRUE(steps().empty());
  run(tQXGEL::kControlUnreserve);
}

TEST_F(Control, AFailedCommitLeavesTheRuntimeIdleAndTheNextStartReservesAgain) {
  prepare(kDMA);
  reach(tQXGEL::kRuntimeUnreserved);
  failNext(kAI, 1);
  EXPECT_EQ(run(tQXGEL::kControlCommit), -1234);
  // The AI control is the last of the four to commit, so the other three have already succeeded.
  // The recovery replaces their uncommits and the unreserve, and the runtime is idle at once.
  EXPECT_EQ(steps(), (tSteps{"apply", "reserve", "op1 UMS", "op1 TAP", "op1 COORD", "op1 AI !", "recover"}));
  EXPECT_EQ(inspect().state(), tQXGEL::kRuntimeUnreserved);
  qxmrl_test::clearEvents();
  EXPECT_EQ(run(tQXGEL::kControlStart), 0);
  // There is no second "apply": the settings went in before the failed commit and have not changed
  // since, so only the reservation has to be repeated.
  EXPECT_EQ(steps(), tSteps{"reserve"} + kCommitDMA + kStartDMA);
  EXPECT_EQ(qxmrl_test::illegalTransitions(), 0u);
  EXPECT_EQ(run(tQXGEL::kControlUnreserve), 0);
}

TEST_F(Control, AFailedReservationGivesTheRuntimeBack) {
  prepare(kDMA);
  qxmrl_test::failCall(qxmrl_test::tCall::reserve, -55);
  EXPECT_EQ(run(tQXGEL::kControlReserve), -55);
  EXPECT_EQ(inspect().state(), tQXGEL::kRuntimeUnreserved);
  // Even a reservation that failed is followed by an unreserve, so nothing half reserved remains.
  EXPECT_EQ(steps(), (tSteps{"apply", "reserve", "unreserve"}));
  qxmrl_test::clearEvents();
  // The failure is armed before the runtime is reserved. The reserve does not make this call, so
  // the failure waits for the unreserve.
  qxmrl_test::failCall(qxmrl_test::tCall::prepareUnreserve, -56);
  reach(tQXGEL::kRuntimeReserved);
  EXPECT_EQ(run(tQXGEL::kControlUnreserve), -56);
  EXPECT_EQ(steps(), (tSteps{"unreserve"}));
  // The error is returned, yet the runtime counts as unreserved and a later reserve can start from
  // there.
  EXPECT_EQ(inspect().state(), tQXGEL::kRuntimeUnreserved);
}

// Random codes with failures injected into the runtime: no primitive ever
// makes a move its state does not allow, and every failure leaves the
// runtime idle with both stages back at none.
TEST_F(Control, RandomCodesAndFailuresNeverMakeAnIllegalMove) {
  for (tMode mode : {kDMA, kPIO}) {
    SCOPED_TRACE(mode);
    prepare(mode);
    // The fixed seed makes a failing step repeat on the next run, and adding the mode gives each
    // mode its own sequence.
    std::mt19937 random(20240601 + mode);
    const char* supervisors[] = {kAI, "nQXMSRL100::tBufferInputStreamUserModeSupervisor",
                                 "nQXMSDR100::tDMATapPrimitiveSupervisor",
                                 "nQXMSDR100::tDMATransferCoordinatorPrimitiveSupervisor"};
    const qxmrl_test::tCall calls[] = {qxmrl_test::tCall::prepareReserve, qxmrl_test::tCall::reserve,
                                       qxmrl_test::tCall::prepareUnreserve, qxmrl_test::tCall::unreserve};
    int failures = 0;
    for (int i = 0; i < 400; ++i) {
      // Three of the six values inject something, so about half of the steps run their code
      // without a new disturbance.
      switch (random() % 6) {
        case 0:
          // The operation is 1 to 4, from commit to uncommit. The code carries the step: -1037 was
          // armed at step 37 on a primitive and -3037 at the same step on a runtime call.
          failNext(supervisors[random() % std::size(supervisors)], 1 + random() % 4, -1000 - i);
          break;
        case 1:
          qxmrl_test::failCall(calls[random() % std::size(calls)], -3000 - i);
          break;
        case 2: {
          tStatus2 rate;
          // With only the rates 0, 1 and 2 the new value is often the current one, so commits with
          // and without changed settings both occur.
          engine->setEffectiveRate(static_cast<double>(random() % 3), rate);
          break;
        }
        default:
          break;
      }
      // Values 0 to 5 are the control codes and 6 is the unknown one, mixed in to be refused in
      // whatever state the runtime is in.
      const auto code = static_cast<tQXGEL::_tControlCode>(random() % 7);
      tStatus2 status;
      engine->control(code, status);
      ASSERT_EQ(qxmrl_test::illegalTransitions(), 0u) << "step " << i << " code " << code;
      failures += status.isFatal() ? 1 : 0;
      // A refused code is an error too, but it leaves the runtime where it was, so code 6 is
      // exempt from the idle check.
      if (status.isFatal() && code != 6) {
        ASSERT_EQ(inspect().state(), tQXGEL::kRuntimeUnreserved) << "step " << i << " code " << code;
        ASSERT_EQ(inspect().dmaStage(), tQXGEL::kStageNone) << i;
        ASSERT_EQ(inspect().bufferStreamStage(), tQXGEL::kStageNone) << i;
      }
    }
    EXPECT_GT(failures, 40) << "the sequence must fail often enough to mean something";
    qxmrl_test::reset();
    // The last code can leave the runtime in any state, so it is unreserved before the device is
    // destroyed and the next mode prepares its own.
    run(tQXGEL::kControlUnreserve);
    tStatus2 status;
    engine->destroyDevice(status);
  }
}

TEST_F(Control, VerificationAsksTheThreeDirtyFlagsAndTheGroupsButNotTheTrigger) {
  prepare(kDMA);
  reach(tQXGEL::kRuntimeReserved);
  // The reservation has built the groups and cleared their marks; with the session's flags cleared
  // as well, the answer starts from verified.
  session->setDirty(false);
  auto verified = [&] {
    // The start value 7 is neither answer, so a query that writes nothing cannot pass for 0 or 1.
    uint32_t v = 7;
    tStatus2 status;
    engine->getIsVerified(v, status);
    return v;
  };
  ASSERT_EQ(verified(), 1u);
  // Each of the four flags is set alone and cleared again, so every one is shown to be enough to
  // withdraw the verification.
  for (ViAttr flag : {QXDMM_ATTR_MEASUREMENT_CONFIG_DIRTY, QXDMM_ATTR_DEVICE_CONFIG_DIRTY,
                      QXDMM_ATTR_TRIGGER_CONFIG_DIRTY, QXDMM_ATTR_OPTIMIZE_SWITCHING_TIME_DIRTY}) {
    session->setBoolean(flag, true);
    EXPECT_EQ(verified(), 0u) << flag;
    session->setBoolean(flag, false);
  }
  // A flag that cannot be read counts as set.
  session->remove(QXDMM_ATTR_DEVICE_CONFIG_DIRTY);
  EXPECT_EQ(verified(), 0u);
  // The scan-list flag is not one of them.
  session->setBoolean(QXDMM_ATTR_SCANLIST_DIRTY, true);
  // A status that already carries an error makes the query return without writing its output.
  tStatus2 failed = errorStatus();
  uint32_t untouched = 7;
  engine->getIsVerified(untouched, failed);
  EXPECT_EQ(untouched, 7u);
  run(tQXGEL::kControlUnreserve);
}

TEST_F(Control, QueriesWithoutTheirObjectsReportInsteadOfCrashing) {
  // Only the session is opened: no device is created and no head attached, so the head, the scan
  // list and the runtime are all absent. Each query gets its own status so that an earlier error
  // cannot answer for it.
  open(qxtest::kPXIV31A);
  tStatus2 noHead;
  int16_t state = -1;
  uint32_t count = 9;
  engine->getAcqStatus(state, count, noHead);
  EXPECT_EQ(noHead.code, nQXDMM220::kMissingObject);
  tStatus2 noScanList;
  double first = 0;
  double nth = 0;
  engine->getMeasurementPeriod(first, nth, noScanList);
  EXPECT_EQ(noScanList.code, nQXDMM220::kMissingObject);
  tStatus2 noRuntime;
  engine->sendSoftwareTrigger(noRuntime);
  EXPECT_EQ(noRuntime.code, nQXDMM220::kMissingObject);
  tStatus2 reserve;
  engine->reserveRuntime(reserve);
  EXPECT_EQ(reserve.code, nQXDMM220::kMissingObject);
}

TEST_F(Control, TheHeadAnswersTheAcquisitionStateAndTheTriggerIsTheTriggersAction) {
  prepare(kPIO);
  // The fake head gets values unlike the start values below, so the answers can only come from it.
  // No control code has run yet, which shows that the query needs no reserved runtime.
  head.acquisitionState = 4;
  head.available_ = 17;
  tStatus2 status;
  int16_t state = -1;
  uint32_t count = 0;
  engine->getAcqStatus(state, count, status);
  EXPECT_EQ(state, 4);
  EXPECT_EQ(count, 17u);
  reach(tQXGEL::kRuntimeRunning);
  engine->sendSoftwareTrigger(status);
  EXPECT_EQ(status.code, 0);
  // The log was cleared on reaching the running state, so the trigger's single operation is all
  // that was sent.
  EXPECT_EQ(steps(), tSteps{"op256 TRIG"});
  double first = 0;
  double nth = 0;
  engine->getMeasurementPeriod(first, nth, status);
  EXPECT_EQ(status.code, 0);
  EXPECT_GT(first, 0.0);
  EXPECT_GT(nth, 0.0);
  run(tQXGEL::kControlUnreserve);
}

// Only a DMA build clears the marks of the DMA tap and coordinator, so they
// count for verification in DMA transfers only: a programmed-I/O session
// with nothing changed is verified, and a switch to DMA marks them again.
TEST_F(Control, TheDMAGroupsCountForVerificationOnlyInDMATransfers) {
  // The first build runs in "built"; then "now" and the flag are set, and the query must give
  // "verified" without another build in between.
  struct tRow {
    const char* name;
    tMode built;             // the mode of the first build
    tMode now;               // the mode set after it
    bool dirtyFlag;          // a configuration flag set after it
    uint32_t verified;
  };
  // Both switches give 0. Going to DMA leaves the tap and coordinator marked, and going to
  // programmed I/O is a change that marks other groups too. Setting the same mode again marks
  // nothing.
  const tRow rows[] = {
      {"programmed I/O, nothing changed", kPIO, kPIO, false, 1},
      {"programmed I/O, a flag set", kPIO, kPIO, true, 0},
      {"DMA, nothing changed", kDMA, kDMA, false, 1},
      {"DMA, a flag set", kDMA, kDMA, true, 0},
      {"programmed I/O switched to DMA", kPIO, kDMA, false, 0},
      {"DMA switched to programmed I/O", kDMA, kPIO, false, 0},
  };
  for (const tRow& row : rows) {
    SCOPED_TRACE(row.name);
    prepare(row.built);
    reach(tQXGEL::kRuntimeReserved);
    // Clears the flags before the mode is set, so only the marks of the groups and the row's own
    // flag decide the answer.
    session->setDirty(false);
    tStatus2 status;
    engine->setDataTransferMode(row.now, status);
    session->setBoolean(QXDMM_ATTR_MEASUREMENT_CONFIG_DIRTY, row.dirtyFlag);
    uint32_t verified = 7;
    engine->getIsVerified(verified, status);
    EXPECT_EQ(status.code, 0);
    EXPECT_EQ(verified, row.verified);
    run(tQXGEL::kControlUnreserve);
  }
}

// The first build leaves out the tap and coordinator. The switch to DMA must therefore cause a new
// build on the commit, or the two would never be entered.
TEST_F(Control, TheTransferModeMarksTheGroupsSoASwitchToDMAEntersTheTapAndCoordinator) {
  prepare(kPIO);
  reach(tQXGEL::kRuntimeReserved);
  session->setDirty(false);
  tStatus2 status;
  engine->setDataTransferMode(kDMA, status);
  ASSERT_EQ(run(tQXGEL::kControlCommit), 0);
  const tSteps committed = steps();
  // Only the presence of the two steps matters here; the full order is checked by the transition
  // table.
  for (const char* step : {"op1 TAP", "op1 COORD"}) {
    EXPECT_NE(std::find(committed.begin(), committed.end(), step), committed.end()) << step;
  }
  uint32_t verified = 7;
  // The DMA build has now cleared the marks of the tap and coordinator as well, so the session
  // counts as verified again.
  engine->getIsVerified(verified, status);
  EXPECT_EQ(verified, 1u);
  run(tQXGEL::kControlUnreserve);
  // Any value is accepted here; the build refuses what it cannot deploy.
  engine->setDataTransferMode(static_cast<tMode>(1), status);
  EXPECT_EQ(status.code, 0);
  // The error comes from the commit, which has to build with the new mode, and not from the
  // setter.
  EXPECT_EQ(run(tQXGEL::kControlCommit), nQXDMM220::kUnsupportedMode);
  run(tQXGEL::kControlUnreserve);
}

}  // namespace
}  // namespace geltest
