/*
 * Drives the simulated runtime through its public interface and checks what it answers, records
 * and leaves alive. Settings enter a change list under an ID the runtime allocated, applying the
 * list deploys them, and operations succeed only between reservation and its undoing. Results are
 * read back through the qxmrl_test queries; their scripts, events, device images and counts are
 * shared by the tests, so the fixtures reset them. An error status is sticky: several calls do
 * nothing when handed one, which is why the tests take a new status after an expected failure. The
 * storage tests add a seeded image and the working copy each primitive keeps of it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>

#include "mrlTestSupport.h"
#include "qxmrl/codes.h"
#include "qxmrl/runtime.h"
#include "qxmrl/testing.h"
#include "qxpalu/testing.h"
#include "recordingOff.h"

namespace {

using mrltest::guidOf;
using mrltest::tOperation;
using mrltest::tPayload;
using mrltest::tRawSettings;
using nQXMDBG100::tStatus2;
using nQXMRL100::iRuntimeSpecificationChangeList;
using nQXMRL100::tEnvironmentID;
using nQXMRL100::tRuntimeSpecificationChangeListFactory;
using nQXMRL110::iRuntime;
using nQXMRL110::tRuntimeFactory;
using qxmrl_test::tCall;
using qxmrl_test::tEventKind;

// What allocateRuntimePrimitiveID answers on a failed status. A caller may pass it on to
// releaseRuntimePrimitiveID without checking, since releasing it changes no allocation.
constexpr uint32_t kNone = 0xFFFFFFFF;

// A runtime with its change list, destroyed with the fixture.
class Runtime : public ::testing::Test {
 protected:
  void SetUp() override {
    qxmrl_test::reset();
    tStatus2 status;
    runtime = tRuntimeFactory::createRuntime(status);
    changes = tRuntimeSpecificationChangeListFactory::createChangeList(status);
    ASSERT_NE(runtime, nullptr);
    ASSERT_NE(changes, nullptr);
  }
  void TearDown() override {
    // An assertion may leave a test while allocation failures are still armed; they are switched
    // off before the destroy calls run.
    qxpalu_test::disarm();
    tStatus2 status;
    tRuntimeFactory::destroyRuntime(runtime, status);
    tRuntimeSpecificationChangeListFactory::destroyChangeList(changes, status);
    // Checked before the reset, while the counts still tell whether a test left a runtime or a
    // list of its own behind.
    EXPECT_EQ(qxmrl_test::liveObjects().runtimes, 0);
    EXPECT_EQ(qxmrl_test::liveObjects().changeLists, 0);
    qxmrl_test::reset();
  }

  // Allocates an ID, adds the settings and applies the list.
  uint32_t deploy(tRawSettings& settings, const char* supervisor, tStatus2& status, uint32_t kind = 2,
                  const char* environment = "") {
    // The ID has to be set before the settings are added, because the list takes their external
    // form, ID included, at that moment.
    uint32_t id = runtime->allocateRuntimePrimitiveID(status);
    settings.setRuntimePrimitiveID(id, status);
    tEnvironmentID env(kind, environment, status);
    changes->addPrimitiveSettings(settings, supervisor, env, status);
    runtime->applyChangeList(*changes, status);
    // Uses the caller's status, so after a failed apply this clears nothing and the entry stays in
    // the list. A test that expects a failure must clear again with a new status.
    changes->clear(status);
    return id;
  }
  void reserve(tStatus2& status) {
    // Both steps share the status. If the first fails, its code is the one the caller sees.
    runtime->prepareReserve(status);
    runtime->reserve(status);
  }

  iRuntime* runtime = nullptr;
  iRuntimeSpecificationChangeList* changes = nullptr;
};

// Giving an ID back needs no memory: a host's teardown runs when memory ran
// out (with the stand-ins' recordings off, as a host runs).
TEST_F(Runtime, ReleasingAnIDNeedsNoMemory) {
  tStatus2 status;
  uint32_t ids[4] = {};
  for (uint32_t& id : ids) id = runtime->allocateRuntimePrimitiveID(status);
  ASSERT_EQ(status.code, 0);
  {
    // Recording an event takes memory of its own, which would be refused below and confuse the
    // count.
    qxtest::tRecordingOff off;
    // Both kinds of allocation are refused from the first one on, not just once.
    qxpalu_test::failBookkeeping(1, true);
    qxpalu_test::failAllocation(1, true);
    for (uint32_t id : ids) runtime->releaseRuntimePrimitiveID(id, status);
    // Zero refusals means that nothing even asked for memory. A release that failed to allocate
    // and carried on would show here although its status is clean.
    EXPECT_EQ(qxpalu_test::bookkeepingRefusedSinceArmed() + qxpalu_test::refusedSinceArmed(), 0u);
    qxpalu_test::disarmBookkeeping();
    qxpalu_test::disarm();
  }
  EXPECT_EQ(status.code, 0);
  EXPECT_EQ(qxmrl_test::liveObjects().allocatedIDs, 0);
}

TEST_F(Runtime, IDsAreUniqueAndReleasingTheNoneIDChangesNothing) {
  tStatus2 status;
  tStatus2 other;
  iRuntime* second = tRuntimeFactory::createRuntime(other);
  std::set<uint32_t> ids;
  for (int i = 0; i < 50; ++i) {
    ids.insert(runtime->allocateRuntimePrimitiveID(status));
    ids.insert(second->allocateRuntimePrimitiveID(status));
  }
  // Fifty IDs from each runtime with no duplicate: IDs are unique across runtimes, not just within
  // one.
  EXPECT_EQ(ids.size(), 100u);
  EXPECT_EQ(ids.count(kNone), 0u);
  EXPECT_EQ(qxmrl_test::liveObjects().allocatedIDs, 100);

  // Drops the hundred allocations from the record, so that only the two releases of kNone can
  // show.
  qxmrl_test::clearEvents();
  runtime->releaseRuntimePrimitiveID(kNone, status);
  tStatus2 failed;
  failed.code = -8;
  runtime->releaseRuntimePrimitiveID(kNone, failed);
  EXPECT_EQ(failed.code, -8);
  EXPECT_EQ(status.code, 0);
  const auto released = qxmrl_test::events();
  ASSERT_EQ(released.size(), 1u) << "recorded once, on the clean status";
  EXPECT_EQ(released[0].kind, tEventKind::releaseID);
  EXPECT_EQ(released[0].primitiveID, kNone);
  EXPECT_EQ(qxmrl_test::liveObjects().allocatedIDs, 100);

  // An ID of another runtime, or one already given back.
  uint32_t theirs = second->allocateRuntimePrimitiveID(status);
  // A live ID is refused by a runtime that did not give it out, and the refusal leaves it with its
  // owner, which can still release it.
  runtime->releaseRuntimePrimitiveID(theirs, status);
  EXPECT_EQ(status.code, nQXMRL100::kUnknownPrimitive);
  tStatus2 again;
  second->releaseRuntimePrimitiveID(theirs, again);
  second->releaseRuntimePrimitiveID(theirs, again);
  EXPECT_EQ(again.code, nQXMRL100::kUnknownPrimitive);

  failed.code = -8;
  // A failed status allocates nothing and gives the none ID.
  EXPECT_EQ(runtime->allocateRuntimePrimitiveID(failed), kNone);
  tRuntimeFactory::destroyRuntime(second, other);
}

TEST_F(Runtime, ReservationStepsRunOnlyInOrder) {
  using tStep = void (iRuntime::*)(tStatus2&);
  struct tCase {
    std::vector<tStep> steps;
    int32_t expected;
  };
  const tStep prepare = &iRuntime::prepareReserve;
  const tStep reserve = &iRuntime::reserve;
  const tStep prepareUnreserve = &iRuntime::prepareUnreserve;
  const tStep unreserve = &iRuntime::unreserve;
  const tStep recover = &iRuntime::recover;
  // In each failing case the last step is the illegal one, and the steps before it are legal, so
  // the code can only come from that step.
  const tCase cases[] = {
      {{prepare, reserve, prepareUnreserve, unreserve}, 0},
      {{prepare, reserve, unreserve, prepare, reserve}, 0},
      {{prepare, unreserve}, 0},  // undoing a reservation whose second step failed
      {{reserve}, nQXMRL100::kRuntimeState},
      {{prepare, prepare}, nQXMRL100::kRuntimeState},
      {{prepareUnreserve}, nQXMRL100::kRuntimeState},
      {{unreserve}, nQXMRL100::kRuntimeState},
      {{prepare, reserve, recover, prepare, reserve}, 0},
  };
  for (const tCase& c : cases) {
    tStatus2 status;
    // The steps of a case share one status, as a caller's sequence would.
    for (tStep step : c.steps) (runtime->*step)(status);
    EXPECT_EQ(status.code, c.expected);
    tStatus2 scratch;
    // The cases share one runtime. Recovering brings it back to the unreserved state whatever the
    // case left, or the next prepareReserve could be refused.
    runtime->recover(scratch);
  }
}

TEST_F(Runtime, InjectedFailuresHitTheNamedCall) {
  // An injected code of 0 gives null with a clean status, so a caller has to test the pointer as
  // well as the status.
  qxmrl_test::failCall(tCall::createRuntime, 0);
  tStatus2 status;
  EXPECT_EQ(tRuntimeFactory::createRuntime(status), nullptr);
  EXPECT_EQ(status.code, 0);  // the caller reports
  qxmrl_test::failCall(tCall::createChangeList, -50352);
  EXPECT_EQ(tRuntimeSpecificationChangeListFactory::createChangeList(status), nullptr);
  EXPECT_EQ(status.code, -50352);

  // The last argument is a count: the first two reserve calls fail and the third succeeds.
  qxmrl_test::failCall(tCall::reserve, -223908, 2);
  for (int i = 0; i < 3; ++i) {
    tStatus2 s;
    reserve(s);
    EXPECT_EQ(s.code, i < 2 ? -223908 : 0);
    tStatus2 scratch;
    // prepareReserve had already succeeded when reserve failed. Without recovering, the next
    // round's prepareReserve would be refused for being called twice.
    runtime->recover(scratch);
  }

  // Memory shortage: null, status untouched.
  tStatus2 quiet;
  // Armed anew for each create call, since one failure is used up by the call it hits.
  qxpalu_test::failAllocation(1);
  EXPECT_EQ(tRuntimeFactory::createRuntime(quiet), nullptr);
  qxpalu_test::failAllocation(1);
  EXPECT_EQ(tRuntimeSpecificationChangeListFactory::createChangeList(quiet), nullptr);
  qxpalu_test::disarm();
  EXPECT_EQ(quiet.code, 0);
}

TEST_F(Runtime, SupervisorsDecodeTheFiveWireFormats) {
  const nQXORB100::tGUID device = guidOf(0x30);
  struct tCase {
    const char* supervisor;
    std::vector<uint8_t> payload;
    qxmrl_test::tSettingsKind kind;
  };
  // Each payload is written field by field in the order its supervisor reads it. The values within
  // a payload mostly differ, so that two exchanged fields show up in the checks below.
  const tCase cases[] = {
      {"nQXSLD110::tScanListControllerPrimitiveSupervisor",
       tPayload()
           .u32(3)
           .u16(0x0066)
           .u16(0)
           .u16(0xFFFF)
           .u32(0xFFFFFFFF)
           .guid(device)
           .identifier(device, "nQXSLD110::tV31AScanListController", 1)
           .u32(340836352)
           .u32(1)
           .u32(2)
           .u32(3)
           .u32(4)
           .u32(5)
           .bytes(),
       qxmrl_test::tSettingsKind::scanListController},
      {"nQXSLD110::tAIControlPrimitiveSupervisor",
       tPayload().u32(11).u32(0xFFFFFFFF).u32(12).u32(13).guid(device).bytes(), qxmrl_test::tSettingsKind::aiControl},
      {"nQXSLD110::tFIFOPrimitiveSupervisor",
       tPayload().u32(0).u32(2).guid(device).identifier(device, "nQXSLD110::tV31AFIFO", 1).bytes(),
       qxmrl_test::tSettingsKind::fifo},
      {"nQXSLD110::tNonVolatileStoragePrimitiveSupervisor", mrltest::storagePayload(device),
       qxmrl_test::tSettingsKind::nonVolatileStorage},
      {"nQXSLD110::tTriggerPrimitiveSupervisor",
       tPayload().guid(device).identifier(device, "nQXSLD110::tV31ATrigger", 1).u32(1).bytes(),
       qxmrl_test::tSettingsKind::trigger},
  };
  for (const tCase& c : cases) {
    tStatus2 status;
    // Raw settings write the payload as it stands, so these cases test the runtime's decoding and
    // no settings class's own writing.
    tRawSettings settings(c.supervisor, c.payload);
    uint32_t id = deploy(settings, c.supervisor, status, 2, "Dev1");
    ASSERT_EQ(status.code, 0) << c.supervisor;
    auto deployed = qxmrl_test::deployedSettings(id);
    ASSERT_TRUE(deployed.has_value());
    EXPECT_EQ(deployed->kind, c.kind);
    EXPECT_EQ(deployed->supervisor, c.supervisor);
    EXPECT_EQ(deployed->runtimePrimitiveID, id);
    EXPECT_EQ(deployed->environmentKind, 2u);
    EXPECT_EQ(deployed->environmentName, "Dev1");
    EXPECT_EQ(deployed->deviceGUID, device);
    // The external form puts the U32 primitive ID in front of the payload, hence the four extra
    // bytes.
    EXPECT_EQ(deployed->bytes.size(), c.payload.size() + 4);
    nQXORB100::tString name;
    runtime->getSupervisorClassName(id, name, status);
    EXPECT_STREQ(name.data(), c.supervisor);
  }
  // Field by field, for the two richest formats.
  const auto events = qxmrl_test::events();
  const qxmrl_test::tDeployedSettings* scanList = nullptr;
  const qxmrl_test::tDeployedSettings* ai = nullptr;
  for (const auto& e : events) {
    if (e.kind != tEventKind::deploy) continue;
    if (e.settings->kind == qxmrl_test::tSettingsKind::scanListController) scanList = &*e.settings;
    if (e.settings->kind == qxmrl_test::tSettingsKind::aiControl) ai = &*e.settings;
  }
  ASSERT_NE(scanList, nullptr);
  // The leading U32 3 is the count of the U16 entries after it, and is not kept as an entry.
  EXPECT_EQ(scanList->scanList, (std::vector<uint16_t>{0x0066, 0, 0xFFFF}));
  EXPECT_EQ(scanList->reservedWord, 0xFFFFFFFFu);
  EXPECT_EQ(scanList->identifier.className, "nQXSLD110::tV31AScanListController");
  EXPECT_EQ(scanList->identifier.instance, 1u);
  // The tail of the payload is 340836352, 1, 2, 3, 4, 5: the version, the switching flag, the
  // three mrz words 2 to 4, and the offset 5.
  EXPECT_EQ(scanList->genFilesVersion, 340836352u);
  EXPECT_EQ(scanList->optimizeSwitching, 1u);
  EXPECT_EQ(scanList->mrz[0], 2u);
  EXPECT_EQ(scanList->mrz[2], 4u);
  EXPECT_EQ(scanList->firstOhmsOffset, 5u);
  ASSERT_NE(ai, nullptr);
  EXPECT_EQ(ai->scanListID, 11u);
  EXPECT_EQ(ai->dmaControllerID, 0xFFFFFFFFu);
  // The words were written as 11, 0xFFFFFFFF, 12, 13, so the trigger ID is the fourth one and not
  // the third.
  EXPECT_EQ(ai->triggerID, 13u);
}

TEST_F(Runtime, TheBufferStreamDMAAndRouteSupervisorsDecodeTheirFormats) {
  const nQXORB100::tGUID device = guidOf(0x50);
  using qxmrl_test::tSettingsKind;
  struct tCase {
    const char* supervisor;
    std::vector<uint8_t> payload;
    tSettingsKind kind;
  };
  // The same check as for the five formats above, for layouts that mix U32, U64, F64, text and
  // counted lists. An error in the width of one field would shift those behind it.
  const tCase cases[] = {
      {"nQXMSRL100::tBufferInputStreamKernelModeSupervisor", tPayload().u32(2).text("{dispatcher}").bytes(),
       tSettingsKind::kernelModeStream},
      {"nQXMSRL100::tBufferInputStreamUserModeSupervisor",
       tPayload()
           .u32(41)
           .u32(0)
           .u32(0)
           .u32(1)
           .u64(5)
           .u64(6)
           .u32(3)
           .u32(1)
           .u32(1)
           .u32(4)
           .f64(2500.5)
           .u64(1000)
           .u32(1)
           .u64(0x100000002)
           .u32(2)
           .text("{dispatcher}")
           .bytes(),
       tSettingsKind::userModeStream},
      {"nQXMSDR100::tDMATapPrimitiveSupervisor",
       tPayload().guid(device).u32(2).u32(0x10003).u32(0x1000C).u32(0).u32(1).u32(2).u32(1).u32(4).bytes(),
       tSettingsKind::dmaTap},
      {"nQXMSDR100::tDMATransferCoordinatorPrimitiveSupervisor",
       tPayload()
           .u32(7)
           .u32(8)
           .guid(device)
           .u32(0)
           .u32(0)
           .u32(1)
           .u32(0)
           .u32(0)
           .u32(0)
           .u32(1)
           .u32(4)
           .u32(0)
           .u64(1000)
           .u32(1)
           .u64(0x123456789)
           .bytes(),
       tSettingsKind::dmaCoordinator},
      {"nQXMRU220::tRoutePrimitiveSupervisor", tPayload().guid(device).bytes(), tSettingsKind::route},
  };
  for (const tCase& c : cases) {
    tStatus2 status;
    tRawSettings settings(c.supervisor, c.payload);
    uint32_t id = deploy(settings, c.supervisor, status);
    ASSERT_EQ(status.code, 0) << c.supervisor;
    auto deployed = qxmrl_test::deployedSettings(id);
    ASSERT_TRUE(deployed.has_value());
    EXPECT_EQ(deployed->kind, c.kind);
    EXPECT_EQ(qxmrl_test::supervisorRole(c.supervisor).find("::"), std::string::npos) << "every kind has a role";
    // One byte short of the format is refused.
    tRawSettings shortened(c.supervisor, std::vector<uint8_t>(c.payload.begin(), c.payload.end() - 1));
    deploy(shortened, c.supervisor, status);
    EXPECT_EQ(status.code, nQXMRL100::kMalformedSettings) << c.supervisor;
    tStatus2 fresh;
    // The failed deploy left its entry in the list, since clearing on an error status does
    // nothing. Without this, the next case would apply the bad entry again.
    changes->clear(fresh);
  }
  std::vector<qxmrl_test::tDeployedSettings> decoded;
  for (const auto& e : qxmrl_test::events()) {
    if (e.kind == tEventKind::deploy && e.settings.has_value()) decoded.push_back(*e.settings);
  }
  // The shortened copies leave no decoded settings, so one entry is left for each case. The
  // indexes below rely on the order of the cases.
  ASSERT_EQ(decoded.size(), 5u);
  EXPECT_EQ(decoded[0].accessorDeployment, 2u);
  EXPECT_EQ(decoded[0].dispatcherName, "{dispatcher}");
  EXPECT_EQ(decoded[1].kernelPrimitiveID, 41u);
  EXPECT_EQ(decoded[1].errorMessages, 1u);
  // The two U64 words are 5 and 6; this is the second.
  EXPECT_EQ(decoded[1].mirrorBufferSize, 6u);
  EXPECT_EQ(decoded[1].behavior, 3u);
  EXPECT_EQ(decoded[1].sampleAggregateSize, 4u);
  EXPECT_DOUBLE_EQ(decoded[1].aggregatesPerSecond, 2500.5);
  EXPECT_EQ(decoded[1].mainBufferSize, 1000u);
  // Needs more than 32 bits: cut to a U32 it would read 2.
  EXPECT_EQ(decoded[1].totalAggregates, 0x100000002u);
  EXPECT_EQ(decoded[1].accessorDeployment, 2u);
  EXPECT_EQ(decoded[2].deviceGUID, device);
  // The payload gives a count of 2, the pairs 0x10003/0x1000C and 0/1, then another count of 2
  // with the words 1 and 4. The first count is of pairs, not of words.
  EXPECT_EQ(decoded[2].dmaAttributes, (std::vector<std::pair<uint32_t, uint32_t>>{{0x10003, 0x1000C}, {0, 1}}));
  EXPECT_EQ(decoded[2].dmaWords, (std::vector<uint32_t>{1, 4}));
  EXPECT_EQ(decoded[3].tapID, 7u);
  EXPECT_EQ(decoded[3].kernelStreamID, 8u);
  EXPECT_EQ(decoded[3].observeComplete, 1u);
  EXPECT_EQ(decoded[3].overTransferAllowed, 1u);
  EXPECT_EQ(decoded[3].pageLockedBufferSize, 1000u);
  // Again wider than 32 bits, so a field read as U32 would give 0x23456789.
  EXPECT_EQ(decoded[3].totalAggregates, 0x123456789u);
  EXPECT_EQ(decoded[4].deviceGUID, device);
}

TEST_F(Runtime, PrimitiveStatesMoveOnSuccessAndCountIllegalTransitionsWithoutFailing) {
  const nQXORB100::tGUID device = guidOf(0x58);
  tStatus2 status;
  tRawSettings fifo(mrltest::kFIFOSupervisor,
                    tPayload().u32(0).u32(0).guid(device).identifier(device, "fifo", 1).bytes());
  uint32_t id = deploy(fifo, mrltest::kFIFOSupervisor, status);
  reserve(status);
  ASSERT_EQ(status.code, 0);
  qxmrl_test::clearEvents();
  using qxmrl_test::tPrimitiveState;
  // Each operation gets a new status, so one failure does not stop the operations after it.
  auto run = [&](uint32_t operation) {
    tStatus2 s;
    tOperation op(id, operation);
    runtime->control(op.block, nullptr, nullptr, s);
    return s.code;
  };
  struct tStep {
    uint32_t operation;
    tPrimitiveState after;
    uint64_t illegal;
  };
  // The last number is a running total. The second 1 finds the primitive already committed and
  // counts one; 4 while started makes two; 3 takes it back to committed, 4 to reserved, and the
  // next 3 has nothing to stop and makes three. Operation 256 is no state change and counts
  // nothing.
  const tStep steps[] = {
      {1, tPrimitiveState::committed, 0}, {1, tPrimitiveState::committed, 1}, {2, tPrimitiveState::started, 1},
      {4, tPrimitiveState::started, 2},   {3, tPrimitiveState::committed, 2}, {4, tPrimitiveState::reserved, 2},
      {3, tPrimitiveState::reserved, 3},  {256, tPrimitiveState::reserved, 3},
  };
  for (const tStep& step : steps) {
    EXPECT_EQ(run(step.operation), 0) << step.operation;
    EXPECT_EQ(qxmrl_test::primitiveState(id), step.after) << step.operation;
    EXPECT_EQ(qxmrl_test::illegalTransitions(), step.illegal) << step.operation;
  }
  // A failed operation moves nothing; recovering puts the primitive back.
  qxmrl_test::scriptPrimitive(device, mrltest::kFIFOSupervisor, 1, qxmrl_test::failureReply(-7));
  EXPECT_EQ(run(1), -7);
  EXPECT_EQ(qxmrl_test::primitiveState(id), tPrimitiveState::reserved);
  EXPECT_EQ(run(1), 0);
  // Recovering also ends the runtime's reservation, which the refused operation below shows.
  runtime->recover(status);
  EXPECT_EQ(qxmrl_test::primitiveState(id), tPrimitiveState::reserved);
  // On an unreserved runtime the operation is refused and not counted.
  EXPECT_EQ(run(4), nQXMRL100::kRuntimeState);
  EXPECT_EQ(qxmrl_test::illegalTransitions(), 3u);
  // Every operation sent since the events were cleared is here in order, the illegal and the
  // refused ones included. A failed one carries its code after the exclamation mark.
  EXPECT_EQ(qxmrl_test::controlEntries(),
            (std::vector<std::string>{"op1 FIFO", "op1 FIFO", "op2 FIFO", "op4 FIFO", "op3 FIFO", "op4 FIFO",
                                      "op3 FIFO", "op256 FIFO", "op1 FIFO !-7", "op1 FIFO", "op4 FIFO !-242023"}));
  qxmrl_test::reset();
  EXPECT_EQ(qxmrl_test::illegalTransitions(), 0u);
}

TEST_F(Runtime, PrimitiveControlsRecordTheOutputBlockSize) {
  const nQXORB100::tGUID device = guidOf(0x5A);
  tStatus2 status;
  tRawSettings fifo(mrltest::kFIFOSupervisor,
                    tPayload().u32(0).u32(0).guid(device).identifier(device, "fifo", 1).bytes());
  uint32_t id = deploy(fifo, mrltest::kFIFOSupervisor, status);
  reserve(status);
  qxmrl_test::clearEvents();
  nQXMRL100::tFixedSizeControlParameterBlock out(12, status);
  tOperation op(id, 256);
  runtime->control(op.block, nullptr, &out, status);
  // The same operation without an output block must be recorded as having none, with size 0.
  runtime->control(op.block, nullptr, nullptr, status);
  std::vector<std::pair<bool, uint32_t>> outputs;
  for (const auto& e : qxmrl_test::events()) {
    if (e.kind == tEventKind::primitiveControl) outputs.emplace_back(e.hasOutput, e.outputSize);
  }
  EXPECT_EQ(outputs, (std::vector<std::pair<bool, uint32_t>>{{true, 12}, {false, 0}}));
}

TEST_F(Runtime, SettingsThatDoNotMatchTheirSupervisorAreRefused) {
  const nQXORB100::tGUID device = guidOf(0x40);
  const std::vector<uint8_t> good = mrltest::storagePayload(device);
  // Three ways to miss the layout: one byte short, one byte over, and a text that claims 100000
  // bytes with none behind it. The last must be caught by comparing the length with what is left
  // before reading.
  std::vector<uint8_t> shortened(good.begin(), good.end() - 1);
  std::vector<uint8_t> longer = good;
  longer.push_back(0);
  std::vector<uint8_t> hugeName = tPayload().guid(device).u32(100000).bytes();
  struct tCase {
    const char* supervisor;
    std::vector<uint8_t> payload;
    int32_t expected;
  };
  const tCase cases[] = {
      {mrltest::kNVSupervisor, shortened, nQXMRL100::kMalformedSettings},
      {mrltest::kNVSupervisor, longer, nQXMRL100::kMalformedSettings},
      {mrltest::kNVSupervisor, hugeName, nQXMRL100::kMalformedSettings},
      {"nQXSLD110::tNoSuchSupervisor", good, nQXMRL100::kUnknownSupervisor},
      {nullptr, good, nQXMRL100::kUnknownSupervisor},
  };
  for (const tCase& c : cases) {
    tStatus2 status;
    tRawSettings settings(c.supervisor != nullptr ? c.supervisor : "", c.payload);
    // The null name goes through to addPrimitiveSettings; only the raw settings object needs a
    // string in its place.
    uint32_t id = deploy(settings, c.supervisor, status);
    EXPECT_EQ(status.code, c.expected);
    EXPECT_FALSE(qxmrl_test::deployedSettings(id).has_value());
    tStatus2 scratch;
    // The refused entry is still in the list and would make the next case fail with this case's
    // code.
    changes->clear(scratch);
  }

  // An ID this runtime never gave, and a second add of a deployed primitive.
  tStatus2 status;
  tRawSettings stray(mrltest::kNVSupervisor, good);
  // This ID is set by hand and not allocated, so the layout is good but the runtime has no record
  // of it.
  stray.setRuntimePrimitiveID(123456, status);
  tEnvironmentID env(2, "", status);
  changes->addPrimitiveSettings(stray, mrltest::kNVSupervisor, env, status);
  runtime->applyChangeList(*changes, status);
  EXPECT_EQ(status.code, nQXMRL100::kUnknownPrimitive);
  // The assignment gives the same variable back with a code of 0, so the list is really cleared
  // and the next steps start without the error.
  changes->clear(status = tStatus2());
  tRawSettings twice(mrltest::kNVSupervisor, good);
  deploy(twice, mrltest::kNVSupervisor, status);
  // deploy has already set the ID in these settings and emptied the list, so this second add names
  // a primitive that is deployed.
  changes->addPrimitiveSettings(twice, mrltest::kNVSupervisor, env, status);
  runtime->applyChangeList(*changes, status);
  EXPECT_EQ(status.code, nQXMRL100::kAlreadyDeployed);
}

TEST_F(Runtime, AChangeListKeepsTheSettingsAsTheyWereEntered) {
  const nQXORB100::tGUID device = guidOf(0x50);
  tStatus2 status;
  tRawSettings fifo(mrltest::kFIFOSupervisor,
                    tPayload().u32(0).u32(0).guid(device).identifier(device, "fifo", 1).bytes());
  uint32_t id = runtime->allocateRuntimePrimitiveID(status);
  fifo.setRuntimePrimitiveID(id, status);
  tEnvironmentID env(2, "", status);
  changes->addPrimitiveSettings(fifo, mrltest::kFIFOSupervisor, env, status);
  // Changed after the add but before the apply. The list took a copy of the bytes when the
  // settings were entered, so transferMode, the second word, deploys as 0 and not 2.
  fifo.setPayload(tPayload().u32(0).u32(2).guid(device).identifier(device, "fifo", 1).bytes());
  EXPECT_EQ(changes->getEntryCount(), 1u);
  runtime->applyChangeList(*changes, status);
  EXPECT_EQ(qxmrl_test::deployedSettings(id)->transferMode, 0u);

  changes->clear(status);
  // The update enters the settings anew and so picks up the changed payload. Its flag of 1 is
  // looked for in the events below.
  changes->updatePrimitiveSettings(fifo, env, 1, status);
  changes->runPostDeploymentStep(status);
  runtime->applyChangeList(*changes, status);
  EXPECT_EQ(status.code, 0);
  EXPECT_EQ(qxmrl_test::deployedSettings(id)->transferMode, 2u);

  changes->clear(status);
  changes->removePrimitiveSettings(fifo, status);
  runtime->applyChangeList(*changes, status);
  EXPECT_FALSE(qxmrl_test::deployedSettings(id).has_value());
  changes->clear(status);
  // The primitive was removed by the list before, so the update has nothing to change, though the
  // ID itself has not been released.
  changes->updatePrimitiveSettings(fifo, env, 0, status);
  runtime->applyChangeList(*changes, status);
  EXPECT_EQ(status.code, nQXMRL100::kUnknownPrimitive);

  std::vector<tEventKind> kinds;
  uint32_t flag = 0;
  for (const auto& e : qxmrl_test::events()) {
    // Events with list number 0, such as the ID allocation, belong to no list and are left out of
    // the sequence.
    if (e.changeList == 0) continue;
    kinds.push_back(e.kind);
    // The last update fails and carries flag 0. Only a successful one is taken, or it would
    // overwrite the 1.
    if (e.kind == tEventKind::update && e.result == 0) flag = e.flag;
  }
  EXPECT_EQ(flag, 1u);
  // Entries are recorded when they are entered; deploy, update and remove come during the apply
  // and before its own event. The failed update at the end is recorded like the others.
  const std::vector<tEventKind> expected = {
      tEventKind::changeListCreate, tEventKind::changeListAdd,    tEventKind::deploy,
      tEventKind::applyChangeList,  tEventKind::changeListClear,  tEventKind::changeListUpdate,
      tEventKind::postDeployment,   tEventKind::update,           tEventKind::applyChangeList,
      tEventKind::changeListClear,  tEventKind::changeListRemove, tEventKind::remove,
      tEventKind::applyChangeList,  tEventKind::changeListClear,  tEventKind::changeListUpdate,
      tEventKind::update,           tEventKind::applyChangeList};
  EXPECT_EQ(kinds, expected);
}

TEST_F(Runtime, EnteringSettingsThatCannotBeSerializedFails) {
  tStatus2 status;
  tRawSettings settings(mrltest::kNVSupervisor, mrltest::storagePayload(guidOf(1)));
  tEnvironmentID env(2, "", status);
  // Every allocation is refused from the first one on, so the external form cannot be built.
  qxpalu_test::failAllocation(1, true);
  changes->addPrimitiveSettings(settings, mrltest::kNVSupervisor, env, status);
  qxpalu_test::disarm();
  EXPECT_EQ(status.code, -50352);
  // A failed add must leave no half-made entry for a later apply to find.
  EXPECT_EQ(changes->getEntryCount(), 0u);

  qxmrl_test::failCall(tCall::changeListAdd, -7);
  tStatus2 injected;
  changes->addPrimitiveSettings(settings, mrltest::kNVSupervisor, env, injected);
  EXPECT_EQ(injected.code, -7);
  EXPECT_EQ(changes->getEntryCount(), 0u);
}

TEST_F(Runtime, PrimitiveOperationsNeedAReservedRuntimeAndADeployedPrimitive) {
  const nQXORB100::tGUID device = guidOf(0x60);
  tStatus2 status;
  tRawSettings fifo(mrltest::kFIFOSupervisor,
                    tPayload().u32(0).u32(0).guid(device).identifier(device, "fifo", 1).bytes());
  uint32_t id = deploy(fifo, mrltest::kFIFOSupervisor, status);
  ASSERT_EQ(status.code, 0);

  // The primitive is deployed but the runtime is not reserved, so the operation is refused for the
  // runtime's state.
  tOperation op(id, 1);
  runtime->control(op.block, nullptr, nullptr, status);
  EXPECT_EQ(status.code, nQXMRL100::kRuntimeState);

  reserve(status = tStatus2());
  // An ID with nothing deployed under it, on a runtime that is now reserved: the state check
  // passes and the lookup fails.
  tOperation unknown(id + 1000, 1);
  runtime->control(unknown.block, nullptr, nullptr, status);
  EXPECT_EQ(status.code, nQXMRL100::kUnknownPrimitive);
  uint8_t wrongSize[4] = {};
  // Four bytes are not the size of an operation block, so the call fails before any primitive can
  // be found.
  nQXMRL100::tFixedSizeControlParameterBlock bad(wrongSize, 4);
  runtime->control(bad, nullptr, nullptr, status = tStatus2());
  EXPECT_EQ(status.code, nQXMRL100::kMalformedOperation);

  // Unscripted: success, nothing written. Scripted: the FIFO read answers.
  status = tStatus2();
  runtime->control(op.block, nullptr, nullptr, status);
  EXPECT_EQ(status.code, 0);
  // The replies are taken in order, the data first and the failure by the second read.
  qxmrl_test::scriptPrimitive(device, mrltest::kFIFOSupervisor, 256, qxmrl_test::fifoReadReply({7, 8}));
  qxmrl_test::scriptPrimitive(device, mrltest::kFIFOSupervisor, 256, qxmrl_test::failureReply(-50400));
  // Room for the element count and two U32 elements: 4 + 8 = 12 bytes.
  nQXMRL100::tFixedSizeControlParameterBlock out(12, status);
  tOperation read(id, 256);
  runtime->control(read.block, nullptr, &out, status);
  // The reply starts with the number of elements, 2, followed by 7 and 8.
  EXPECT_EQ(out.readU32(status), 2u);
  EXPECT_EQ(out.readU32(status), 7u);
  EXPECT_EQ(out.readU32(status), 8u);
  runtime->control(read.block, nullptr, nullptr, status);
  EXPECT_EQ(status.code, -50400);

  std::vector<uint32_t> operations;
  for (const auto& e : qxmrl_test::events()) {
    if (e.kind == tEventKind::primitiveControl && e.primitiveID == id) {
      operations.push_back(e.code);
      EXPECT_EQ(e.device, device);
      EXPECT_EQ(e.supervisor, mrltest::kFIFOSupervisor);
    }
  }
  // The first 1 is the operation refused on the unreserved runtime: it is recorded too. The filter
  // on the ID leaves out the one sent to the unknown primitive.
  EXPECT_EQ(operations, (std::vector<uint32_t>{1, 1, 256, 256}));
}

// The non-volatile-storage primitive over a seeded image.
class StoragePrimitive : public Runtime {
 protected:
  void SetUp() override {
    Runtime::SetUp();
    // Seeded before the runtime is reserved, so the working copy starts with these bytes.
    ASSERT_TRUE(qxmrl_test::seedEEPROM(device, 100, {1, 2, 3, 4}));
    tStatus2 status;
    settings = std::make_unique<tRawSettings>(mrltest::kNVSupervisor, mrltest::storagePayload(device));
    id = deploy(*settings, mrltest::kNVSupervisor, status);
    reserve(status);
    ASSERT_EQ(status.code, 0);
  }

  // Sends one operation; the input {U16 address, U32 length, bytes...}.
  int32_t send(uint32_t operation, int address = -1, uint32_t length = 0, std::vector<uint8_t> data = {},
               std::vector<uint8_t>* reply = nullptr) {
    tStatus2 status;
    nQXMRL100::tGrowableControlParameterBlock in(16, status);
    // A negative address stands for no input block at all, which differs from an empty one: the
    // operation then gets null.
    if (address >= 0) {
      in.writeU16(static_cast<uint16_t>(address), status);
      in.writeU32(length, status);
      for (uint8_t b : data) in.writeU8(b, status);
    }
    // The output block is exactly as long as the requested read. It is allocated at that size, so
    // a very large length may only be sent without a reply.
    nQXMRL100::tFixedSizeControlParameterBlock out(reply != nullptr ? length : 0, status);
    tOperation op(id, operation);
    runtime->control(op.block, address >= 0 ? &in : nullptr, reply != nullptr ? &out : nullptr, status);
    // Copied even when the operation failed, so the bytes mean something only if the returned code
    // is 0.
    if (reply != nullptr) reply->assign(out.getData(), out.getData() + out.getSize());
    return status.code;
  }
  std::vector<uint8_t> read(int address, uint32_t length) {
    std::vector<uint8_t> bytes;
    // Operation 258 reads the working copy through the runtime, while image() below looks at the
    // device's bytes without the primitive.
    EXPECT_EQ(send(258, address, length, {}, &bytes), 0);
    return bytes;
  }
  std::vector<uint8_t> image(uint32_t address, uint32_t length) {
    return qxmrl_test::readEEPROM(device, address, length);
  }

  const nQXORB100::tGUID device = guidOf(0x70);
  std::unique_ptr<tRawSettings> settings;
  uint32_t id = kNone;
};

TEST_F(StoragePrimitive, WriteSetGetFlushAndReloadWorkOnCopyAndImage) {
  EXPECT_EQ(read(100, 4), (std::vector<uint8_t>{1, 2, 3, 4}));

  EXPECT_EQ(send(259, 100, 2, {9, 9}), 0);  // set: the copy only
  // The set replaced the first two bytes of the copy, 1 and 2, and left 3 and 4. The image check
  // after it must still show all four old bytes.
  EXPECT_EQ(read(100, 4), (std::vector<uint8_t>{9, 9, 3, 4}));
  EXPECT_EQ(image(100, 4), (std::vector<uint8_t>{1, 2, 3, 4}));
  EXPECT_EQ(qxmrl_test::readWorkingCopy(id, 100, 2), (std::vector<uint8_t>{9, 9}));

  EXPECT_EQ(send(261), 0);  // reload: the copy from the image
  EXPECT_EQ(read(100, 2), (std::vector<uint8_t>{1, 2}));

  // A new address, so the byte found in the image afterwards can only have come from the flush.
  EXPECT_EQ(send(259, 200, 1, {7}), 0);
  EXPECT_EQ(send(260), 0);  // flush: the copy to the image
  EXPECT_EQ(image(200, 1), std::vector<uint8_t>{7});

  // 65532 + 4 = 65536: the access ends exactly at the image's end and is still allowed.
  EXPECT_EQ(send(257, 65532, 4, {5, 6, 7, 8}), 0);  // write: both, up to the last byte
  EXPECT_EQ(image(65532, 4), (std::vector<uint8_t>{5, 6, 7, 8}));
  EXPECT_EQ(read(65532, 4), (std::vector<uint8_t>{5, 6, 7, 8}));

  EXPECT_EQ(send(262), 0);
  // A read of length 0 has nothing to return, so it succeeds without an output block.
  EXPECT_EQ(send(258, 0, 0, {}, nullptr), 0);

  // Unreserving drops what was set and not flushed.
  EXPECT_EQ(send(259, 300, 1, {1}), 0);
  tStatus2 status;
  runtime->prepareUnreserve(status);
  runtime->unreserve(status);
  // An unreserved primitive has no working copy, which the query reports as an empty list and not
  // as zeros.
  EXPECT_TRUE(qxmrl_test::readWorkingCopy(id, 300, 1).empty());
  reserve(status);
  // The new reservation takes its copy from the image, where address 300 was never written; the 1
  // set above is gone.
  EXPECT_EQ(read(300, 1), std::vector<uint8_t>{0});
}

// Blocks of forgotten images are used again: each new image still reads
// zeros, and images and working copies never share bytes.
TEST_F(StoragePrimitive, NewImagesAreZeroAndImagesAndCopiesStayApart) {
  const std::vector<uint8_t> full(qxmrl_test::kEEPROMSize, 0xFF);
  // Counts the zero bytes of a whole image, so kEEPROMSize means that all of it is zero. The
  // parameter hides the fixture's device of the same name.
  auto zeros = [](const nQXORB100::tGUID& device) {
    std::vector<uint8_t> bytes = qxmrl_test::readEEPROM(device, 0, qxmrl_test::kEEPROMSize);
    return std::count(bytes.begin(), bytes.end(), 0);
  };
  for (int round = 0; round < 3; ++round) {
    // More devices than blocks are kept for reuse.
    for (uint8_t n = 0; n < 12; ++n) {
      // Read before it is seeded. From the second round on, a reused block still holding the 0xFF
      // of an earlier round would lower the count.
      EXPECT_EQ(zeros(guidOf(0x80 + n)), qxmrl_test::kEEPROMSize) << round << " " << int{n};
      ASSERT_TRUE(qxmrl_test::seedEEPROM(guidOf(0x80 + n), 0, full));
    }
    EXPECT_EQ(zeros(guidOf(0x80)), 0);
    // Forgets the images, the one of the fixture's device included, but leaves the deployed
    // primitive and its working copy, which the checks after the loop depend on.
    qxmrl_test::reset();
  }
  // The working copy outlives its device's image, and a reload takes the
  // fresh image.
  EXPECT_EQ(read(100, 4), (std::vector<uint8_t>{1, 2, 3, 4}));
  EXPECT_EQ(qxmrl_test::readWorkingCopy(id, 100, 4), (std::vector<uint8_t>{1, 2, 3, 4}));
  // The reload takes the image as it is now. That image was made anew after the reset, so the
  // seeded 1 to 4 are replaced by zeros.
  EXPECT_EQ(send(261), 0);
  EXPECT_EQ(read(100, 4), (std::vector<uint8_t>{0, 0, 0, 0}));
  EXPECT_EQ(zeros(device), qxmrl_test::kEEPROMSize);
}

TEST_F(StoragePrimitive, RefusesAccessPastTheEndAndInputsOfAnotherLayout) {
  struct tCase {
    uint32_t operation;
    int address;
    uint32_t length;
    std::vector<uint8_t> data;
    bool wantsReply;
    int32_t expected;
  };
  // The range cases pass the 65536-byte end by differing amounts: 65535 + 2 and 65534 + 3 by one,
  // 65000 + 1000 by 464. The length 0xFFFFFFFF asks for no reply, since send would otherwise
  // allocate a block of that size.
  const tCase cases[] = {
      {257, 65535, 2, {1, 2}, false, nQXMRL100::kEEPROMOutOfRange},
      {259, 65534, 3, {1, 2, 3}, false, nQXMRL100::kEEPROMOutOfRange},
      {258, 65000, 1000, {}, true, nQXMRL100::kEEPROMOutOfRange},
      {258, 0, 0xFFFFFFFF, {}, false, nQXMRL100::kEEPROMOutOfRange},
      {257, 10, 3, {1, 2}, false, nQXMRL100::kMalformedOperation},  // fewer bytes than the length
      {259, 10, 1, {1, 2}, false, nQXMRL100::kMalformedOperation},  // more
      {258, 10, 1, {1}, true, nQXMRL100::kMalformedOperation},      // a read carries no data
      {257, -1, 0, {}, false, nQXMRL100::kMalformedOperation},      // no input at all
      {258, 10, 4, {}, false, nQXMRL100::kBlockOverflow},           // nowhere to put the reply
  };
  for (const tCase& c : cases) {
    std::vector<uint8_t> reply;
    EXPECT_EQ(send(c.operation, c.address, c.length, c.data, c.wantsReply ? &reply : nullptr), c.expected)
        << c.operation << " " << c.address << " " << c.length;
  }
  // The refused writes touched the last two bytes of the range. They must still be 0: a write that
  // crosses the end is dropped whole and not cut to fit.
  EXPECT_EQ(image(65534, 2), (std::vector<uint8_t>{0, 0}));
}

TEST_F(StoragePrimitive, AnErrorStatusSendsNothing) {
  // Removes what SetUp recorded, so an empty list at the end means that the three calls below left
  // nothing.
  qxmrl_test::clearEvents();
  tStatus2 failed;
  failed.code = -1;
  tOperation op(id, 257);
  runtime->control(op.block, nullptr, nullptr, failed);
  runtime->prepareUnreserve(failed);
  changes->clear(failed);
  // The code the caller came with must survive; none of the calls may replace it with one of its
  // own.
  EXPECT_EQ(failed.code, -1);
  EXPECT_TRUE(qxmrl_test::events().empty());
}

}  // namespace
