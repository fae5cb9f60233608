// Deployment of the primitive settings: which groups enter the change list
// when, with what, and the routes that connect the triggers.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "driverCommon/qxdmmAttributes.h"
#include "driverCommon/qxdmmCodes.h"
#include "driverCommon/qxdmmValues.h"
#include "engineFixture.h"
#include "qxdmmcaps/lookups.h"
#include "qxmrl/testing.h"
#include "qxmru/testing.h"
#include "qxpalu/testing.h"
#include "qxslgen/attributeIds.h"
#include "qxslgen/iScanList.h"

namespace geltest {
namespace {

using qxmrl_test::tEventKind;
using namespace qxdmm;

// The change-list entries since the last clearEvents: "add SLC", "update AI 1".
std::vector<std::string> entries() {
  // Keeps the order in which the events were recorded, so tests can compare whole sequences and
  // not just contents. Other kinds of event are skipped, and an entry the change list refused
  // still shows up here, which the failure tests below rely on.
  std::vector<std::string> result;
  for (const qxmrl_test::tEvent& e : qxmrl_test::events()) {
    if (e.kind == tEventKind::changeListAdd) {
      // The environment kind is part of the text because it differs between groups: the tests
      // expect "add UMS env1" for the user-mode stream but env2 for the groups around it.
      result.push_back("add " + qxmrl_test::supervisorRole(e.supervisor) + " env" + std::to_string(e.environmentKind));
    } else if (e.kind == tEventKind::changeListUpdate) {
      // An update names no supervisor: the deployed primitive's is found by ID.
      result.push_back("update " + std::to_string(e.primitiveID) + " flag" + std::to_string(e.flag));
    }
  }
  return result;
}

// The settings of each role as the runtime decoded them at their last
// deployment.
std::map<std::string, qxmrl_test::tDeployedSettings> deployed() {
  // A later event for the same role overwrites an earlier one, so the map holds the latest
  // settings since the last clearEvents. The map is returned by value. Asking it with [] for a
  // role that was not deployed gives default settings instead of a failure.
  std::map<std::string, qxmrl_test::tDeployedSettings> result;
  for (const qxmrl_test::tEvent& e : qxmrl_test::events()) {
    // A change may reach the runtime as a first deployment or as an update of a deployed
    // primitive. Both count, or the tests that deploy twice would see stale settings.
    if ((e.kind == tEventKind::deploy || e.kind == tEventKind::update) && e.settings.has_value()) {
      result[qxmrl_test::supervisorRole(e.settings->supervisor)] = *e.settings;
    }
  }
  return result;
}

// Keeps building and deploying apart: build() fills the change list, deploy() hands it to the
// runtime. Tests can therefore look at the entries, inject a failure or change an attribute
// between the two steps.
class Deployment : public EngineTest {
 protected:
  // Brings up an engine with a stream attached and a transfer mode chosen, then forgets what that
  // recorded, so a test sees just its own events and IDs. The ASSERT leaves this helper only, not
  // the calling test, which would go on after a failure here.
  void prepare(uint32_t product, tMode mode, bool simulated = false) {
    create(product, simulated);
    attachHead();
    tStatus2 status;
    engine->setDataTransferMode(mode, status);
    ASSERT_EQ(status.code, 0);
    qxmrl_test::clearEvents();
    head.clear();
  }
  // Each call starts with a fresh status, so the code returned belongs to this build and a refusal
  // from an earlier one is not carried into it.
  int32_t build() {
    tStatus2 status;
    engine->populatePrimitiveSettings(status);
    return status.code;
  }
  int32_t deploy() {
    tStatus2 status;
    engine->deployPrimitiveSettings(status);
    return status.code;
  }
  // Searches the recorded adds, so it knows an ID only until the next clearEvents; after that it
  // returns kNoID. Tests that clear the events between steps have to save the IDs, or text made
  // from them, beforehand.
  uint32_t idOf(const std::string& role) {
    for (const qxmrl_test::tEvent& e : qxmrl_test::events()) {
      if (e.kind == tEventKind::changeListAdd && qxmrl_test::supervisorRole(e.supervisor) == role) {
        return e.primitiveID;
      }
    }
    return tQXGEL::kNoID;
  }
};

// No attachHead here, unlike in prepare(). The build still succeeds and leaves the three dirty
// attributes false, but it neither allocates an ID nor enters a group.
TEST_F(Deployment, WithoutAStreamOnlyTheScanListIsMade) {
  create(qxtest::kPXIV31A);
  qxmrl_test::clearEvents();
  EXPECT_EQ(build(), 0);
  EXPECT_TRUE(entries().empty());
  for (const qxmrl_test::tEvent& e : qxmrl_test::events()) EXPECT_NE(e.kind, tEventKind::allocateID);
  EXPECT_FALSE(session->getBoolean(QXDMM_ATTR_SCANLIST_DIRTY));
  EXPECT_FALSE(session->getBoolean(QXDMM_ATTR_MEASUREMENT_CONFIG_DIRTY));
  EXPECT_FALSE(session->getBoolean(QXDMM_ATTR_DEVICE_CONFIG_DIRTY));
}

TEST_F(Deployment, TheFirstBuildAddsEveryGroupItsModeUsesOnce) {
  struct tCase {
    tMode mode;
    std::vector<std::string> adds;
  };
  // The lists are compared in order. DMA has eight groups; PIO has six, because the tap (TAP) and
  // the transfer coordinator (COORD) are entered only for DMA.
  const tCase cases[] = {
      {kDMA, {"add SLC env2", "add FIFO env2", "add KMS env2", "add UMS env1", "add TAP env2", "add COORD env2",
              "add TRIG env2", "add AI env2"}},
      {kPIO, {"add SLC env2", "add FIFO env2", "add KMS env2", "add UMS env1", "add TRIG env2", "add AI env2"}},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.mode);
    // Sets up anew for each mode, so the second case starts with first-time adds again and not
    // with updates of the first case's primitives.
    prepare(qxtest::kPXIV31A, c.mode);
    EXPECT_EQ(build(), 0);
    EXPECT_EQ(entries(), c.adds);
    size_t allocations = 0;
    // Adds 1 for each allocation event, so a DMA build must take exactly eight IDs and a PIO build
    // six: one per group, with none taken twice or left over.
    for (const qxmrl_test::tEvent& e : qxmrl_test::events()) allocations += e.kind == tEventKind::allocateID;
    EXPECT_EQ(allocations, c.adds.size());
    // The head learns the FIFO, scan-list controller and buffer-stream IDs.
    EXPECT_EQ(head.ids(), (std::vector<std::pair<std::string, uint32_t>>{
                            {"status", idOf("SLC")}, {"data", idOf("FIFO")}, {"stream", idOf("UMS")}}));
    // The events are not cleared between build and deploy, because the idOf calls below still need
    // the recorded adds to compare with the deployed IDs.
    EXPECT_EQ(deploy(), 0);
    tQXGEL::_tPrimitiveSettingsState state = tQXGEL::kSettingsNotDeployed;
    tStatus2 status;
    engine->getPrimitiveSettingsState(state, status);
    EXPECT_EQ(state, tQXGEL::kSettingsDeployed);
    // The AI control names the three primitives it drives.
    const qxmrl_test::tDeployedSettings ai = deployed()["AI"];
    EXPECT_EQ(ai.scanListID, idOf("SLC"));
    EXPECT_EQ(ai.fifoID, idOf("FIFO"));
    EXPECT_EQ(ai.triggerID, idOf("TRIG"));
    EXPECT_EQ(deployed()["FIFO"].transferMode, static_cast<uint32_t>(c.mode));
  }
}

TEST_F(Deployment, AGroupWhoseEntryFailedIsEnteredAgainByTheNextBuild) {
  prepare(qxtest::kPXIV31A, kPIO);
  // The first add (the scan-list controller's) is refused: the group is
  // neither added nor clean, so the next build adds it rather than updating a
  // primitive the change list never held.
  qxmrl_test::failCall(qxmrl_test::tCall::changeListAdd, -4711);
  EXPECT_EQ(build(), -4711);
  // One entry, although PIO has six groups: the build stops at the first refusal. The refused add
  // is recorded as well, so this is the attempt and not a success.
  EXPECT_EQ(entries(), std::vector<std::string>{"add SLC env2"});
  qxmrl_test::clearEvents();
  EXPECT_EQ(build(), 0);
  EXPECT_EQ(entries(), (std::vector<std::string>{"add SLC env2", "add FIFO env2", "add KMS env2", "add UMS env1",
                                                 "add TRIG env2", "add AI env2"}));
}

// The AI control's ID, the last a first build asks for, is refused: the
// engine stays unverified, so that the next commit builds the AI control
// instead of committing a primitive the runtime never got.
TEST_F(Deployment, AGroupThatNeverGotItsIDKeepsTheEngineUnverified) {
  prepare(qxtest::kPXIV31A, kPIO);
  // The index counts from 0: a PIO build asks for six IDs, for SLC, FIFO, KMS, UMS, TRIG and AI,
  // so number 5 is the AI control's.
  inspect().failIDAllocation(5, -4711);
  EXPECT_EQ(build(), -4711);
  EXPECT_EQ(inspect().aiControlID(), tQXGEL::kNoID);
  tStatus2 status;
  // Starts at a value that is neither true nor false, so the 0 expected below must have been
  // written by the call.
  uint32_t verified = 7;
  engine->getIsVerified(verified, status);
  EXPECT_EQ(verified, 0u);
  // Nothing is built by hand here. The commit has to notice the unverified engine and build the
  // missing group itself in order to reach the committed state.
  engine->control(tQXGEL::kControlCommit, status);
  EXPECT_EQ(status.code, 0);
  EXPECT_EQ(inspect().state(), tQXGEL::kRuntimeCommitted);
  engine->control(tQXGEL::kControlUnreserve, status);
}

// A refused update leaves its group dirty too: the next build sends the new
// rate again instead of losing it.
TEST_F(Deployment, AGroupWhoseUpdateFailedIsUpdatedAgainByTheNextBuild) {
  prepare(qxtest::kPXIV31A, kPIO);
  tStatus2 status;
  // The first rate is built and deployed, so the stream is already in the runtime and the next
  // change is entered as an update, not as an add.
  engine->setEffectiveRate(100.0, status);
  ASSERT_EQ(build(), 0);
  ASSERT_EQ(deploy(), 0);
  // Made before the events are cleared, since idOf finds the stream's ID in its recorded add.
  const std::vector<std::string> umsUpdate = {"update " + std::to_string(idOf("UMS")) + " flag0"};
  // Takes the session's own dirty state out of the picture, so the new rate is the one reason left
  // for a group to be entered.
  session->setDirty(false);
  engine->setEffectiveRate(200.0, status);
  qxmrl_test::clearEvents();
  qxmrl_test::failCall(qxmrl_test::tCall::changeListUpdate, -4711);
  EXPECT_EQ(build(), -4711);
  EXPECT_EQ(entries().size(), 1u) << "the stream's update, refused";
  qxmrl_test::clearEvents();
  EXPECT_EQ(build(), 0);
  EXPECT_EQ(entries(), umsUpdate);
  ASSERT_EQ(deploy(), 0);
  // 200.0 and not 100.0 proves that the retried update carried the new rate and was not merely an
  // entry with the old settings.
  EXPECT_DOUBLE_EQ(deployed()["UMS"].aggregatesPerSecond, 200.0);
}

TEST_F(Deployment, RebuildsEnterOnlyWhatChangedAndTheHeadHearsTheIDsEveryTime) {
  prepare(qxtest::kPXIV31A, kDMA);
  ASSERT_EQ(build(), 0);
  ASSERT_EQ(deploy(), 0);
  // The IDs are saved now because the events holding the adds are cleared a few lines further
  // down, while later expectations still name these primitives.
  const uint32_t slc = idOf("SLC");
  const uint32_t fifo = idOf("FIFO");
  const uint32_t ums = idOf("UMS");
  session->setDirty(false);
  qxmrl_test::clearEvents();
  head.clear();

  // A second build with nothing changed enters nothing and leaves the state deployed, yet the head
  // is told all three IDs again.
  EXPECT_EQ(build(), 0);
  EXPECT_TRUE(entries().empty());
  tQXGEL::_tPrimitiveSettingsState state = tQXGEL::kSettingsNotDeployed;
  tStatus2 status;
  engine->getPrimitiveSettingsState(state, status);
  EXPECT_EQ(state, tQXGEL::kSettingsDeployed);
  EXPECT_EQ(head.ids().size(), 3u);

  // Only the rate changed: only the user-mode stream is entered again.
  engine->setEffectiveRate(1234.0, status);
  // The state follows the change list: one pending update turns it back to not deployed, and the
  // deployment after it brings the new rate to the runtime.
  EXPECT_EQ(build(), 0);
  EXPECT_EQ(entries(), std::vector<std::string>{"update " + std::to_string(ums) + " flag0"});
  engine->getPrimitiveSettingsState(state, status);
  EXPECT_EQ(state, tQXGEL::kSettingsNotDeployed);
  EXPECT_EQ(deploy(), 0);
  EXPECT_DOUBLE_EQ(deployed()["UMS"].aggregatesPerSecond, 1234.0);

  // A new head gets the IDs though no group is dirty.
  tRecordingHead other;
  session->setAddr(QXDMM_ATTR_DATA_TRANSFER_STREAM, &other);
  qxmrl_test::clearEvents();
  EXPECT_EQ(build(), 0);
  EXPECT_TRUE(entries().empty());
  // The new head must get the same three IDs the first build allocated: a rebuild keeps the
  // primitives and does not replace them.
  EXPECT_EQ(other.ids(), (std::vector<std::pair<std::string, uint32_t>>{{"status", slc}, {"data", fifo}, {"stream", ums}}));

  // A changed measurement updates the scan-list controller and the AI
  // control is untouched: its IDs did not change.
  session->set(QXDMM_ATTR_RANGE_DC_VOLTS, 1.0);
  session->setBoolean(QXDMM_ATTR_MEASUREMENT_CONFIG_DIRTY, true);
  session->setBoolean(QXDMM_ATTR_SCANLIST_DIRTY, true);
  qxmrl_test::clearEvents();
  EXPECT_EQ(build(), 0);
  EXPECT_EQ(entries(), std::vector<std::string>{"update " + std::to_string(slc) + " flag0"});
}

TEST_F(Deployment, BufferAndDMASettingsFollowTheAcquisition) {
  prepare(qxtest::kPXIV31A, kDMA);
  tStatus2 status;
  // The buffer size is given in bytes and the acquisition size in samples. With 4 bytes per
  // sample, 4000 bytes hold 1000 samples, which is the mainBufferSize expected below. An
  // acquisition of 2000 samples does not fit, so the stream has to run continuously.
  engine->setStreamBufferSize(4000, status);
  engine->setAcqSize(2000, status);
  engine->setEffectiveRate(500.0, status);
  ASSERT_EQ(build(), 0);
  ASSERT_EQ(deploy(), 0);
  // Kept in a local variable because ums, kms, tap and coordinator refer to elements inside it.
  // Binding them to the result of separate deployed() calls would leave them pointing into
  // destroyed maps.
  auto settings = deployed();
  const qxmrl_test::tDeployedSettings& ums = settings["UMS"];
  EXPECT_EQ(ums.mainBufferSize, 1000u);
  EXPECT_EQ(ums.totalAggregates, 2000u);
  EXPECT_EQ(ums.continuous, 1u) << "the buffer holds less than the acquisition";
  // The user-mode stream is tied to its kernel-mode partner in two ways: by the partner's
  // primitive ID, and by a dispatcher name that has to be the same text in both.
  EXPECT_EQ(ums.kernelPrimitiveID, idOf("KMS"));
  EXPECT_EQ(ums.eventMessaging + ums.doneMessages + ums.errorMessages, 0u);
  EXPECT_EQ(ums.preReferenceTriggerAggregates, 0u);
  EXPECT_EQ(ums.mirrorBufferSize, 0u);
  EXPECT_EQ(ums.behavior, 3u);
  EXPECT_EQ(ums.sleepTime, 1u);
  EXPECT_EQ(ums.overwriteAllowed, 1u);
  EXPECT_EQ(ums.sampleAggregateSize, 4u);
  EXPECT_EQ(ums.accessorDeployment, 2u);
  const qxmrl_test::tDeployedSettings& kms = settings["KMS"];
  EXPECT_EQ(kms.accessorDeployment, 2u);
  EXPECT_EQ(kms.dispatcherName, ums.dispatcherName);
  // 32 hexadecimal digits and 4 hyphens make 36 characters, so the text carries no braces.
  EXPECT_EQ(ums.dispatcherName.size(), 36u) << "a GUID's text";

  const qxmrl_test::tDeployedSettings& tap = settings["TAP"];
  EXPECT_EQ(tap.deviceGUID, session->device());
  // The last pair follows the continuous setting: its second number is 1 here, where the buffer is
  // too small, and becomes 0 at the end of this test, where the buffer holds everything.
  EXPECT_EQ(tap.dmaAttributes, (std::vector<std::pair<uint32_t, uint32_t>>{
                                   {0x10003, 0x1000C}, {0x10022, 0x1000C}, {0x10001, 0x10005}, {0, 1}}));
  EXPECT_EQ(tap.dmaWords, (std::vector<uint32_t>{1, 4}));
  const qxmrl_test::tDeployedSettings& coordinator = settings["COORD"];
  // The coordinator joins the two ends of the transfer, so it has to name the tap and the
  // kernel-mode stream by the IDs those groups were given in the same build.
  EXPECT_EQ(coordinator.tapID, idOf("TAP"));
  EXPECT_EQ(coordinator.kernelStreamID, idOf("KMS"));
  EXPECT_EQ(coordinator.deviceGUID, session->device());
  EXPECT_EQ(coordinator.fifoRequestCondition, 0u);
  EXPECT_EQ(coordinator.observeTransferred, 0u);
  EXPECT_EQ(coordinator.observeComplete, 1u);
  EXPECT_EQ(coordinator.observeError + coordinator.observePause, 0u);
  EXPECT_EQ(coordinator.coordinatorKind, 0u);
  EXPECT_EQ(coordinator.overTransferAllowed, 1u);
  EXPECT_EQ(coordinator.sampleAggregateSize, 4u);
  EXPECT_EQ(coordinator.threshold, 0u);
  // The coordinator's sizes have to agree with the stream's: the same 1000 samples of buffer, the
  // same 2000 in total and the same continuous flag.
  EXPECT_EQ(coordinator.pageLockedBufferSize, 1000u);
  EXPECT_EQ(coordinator.continuous, 1u);
  EXPECT_EQ(coordinator.totalAggregates, 2000u);

  // A buffer that holds the whole acquisition of a bounded one.
  engine->setStreamBufferSize(8000, status);
  qxmrl_test::clearEvents();
  ASSERT_EQ(build(), 0);
  ASSERT_EQ(deploy(), 0);
  EXPECT_EQ(deployed()["UMS"].continuous, 0u);
  EXPECT_EQ(deployed()["TAP"].dmaAttributes.back(), (std::pair<uint32_t, uint32_t>{0, 0}));
}

TEST_F(Deployment, SelfCalibrationSizesTheBuffersByItsSamples) {
  prepare(qxtest::kPXIV31A, kDMA);
  tStatus2 status;
  // The buffers are sized at twice the self-calibration's sample count: 2 * 1600 = 3200. The
  // acquisition size of 50 set next must have no influence, and since the buffer holds the whole
  // total the stream is not continuous.
  engine->setRunningSelfCal(1, 1600, status);
  engine->setAcqSize(50, status);
  ASSERT_EQ(build(), 0);
  ASSERT_EQ(deploy(), 0);
  EXPECT_EQ(deployed()["UMS"].mainBufferSize, 3200u);
  EXPECT_EQ(deployed()["UMS"].totalAggregates, 3200u);
  EXPECT_EQ(deployed()["UMS"].continuous, 0u);
  // The DMA groups are entered again at every build of a self-calibration.
  session->setDirty(false);
  qxmrl_test::clearEvents();
  ASSERT_EQ(build(), 0);
  EXPECT_EQ(entries().size(), 2u);
  // Twice a count beyond 32 bits is refused; the groups stay to be built.
  engine->setRunningSelfCal(1, 0x80000000u, status);
  EXPECT_EQ(build(), nQXDMM220::kUnsupportedMode);
  uint32_t verified = 7;
  tStatus2 fresh;
  engine->getIsVerified(verified, fresh);
  EXPECT_EQ(verified, 0u);
}

// A test engine without the V31x mode word, as the V22A variant has none.
class tNoModeWordEngine : public tInspectableEngine {
 public:
  using tInspectableEngine::tInspectableEngine;
  // Leaves the status as it finds it, so a caller goes on as if the word had been written.
  void setEEPROMModeWord(uint32_t, tStatus2&) override {}
};

TEST_F(Deployment, AUSBDeviceHasNoTransferCoordinator) {
  // Does by hand what prepare() does, because prepare() would create the usual engine. The session
  // comes first, since the engine is constructed on its vi.
  session = std::make_unique<qxtest::tEngineSession>(qxtest::kUSBV22A, false);
  tStatus2 status;
  engine = std::make_unique<tNoModeWordEngine>(session->vi(), status);
  engine->createDevice(status);
  ASSERT_EQ(status.code, 0);
  attachHead();
  engine->setDataTransferMode(kDMA, status);
  session->setDirty(false);
  qxmrl_test::clearEvents();
  EXPECT_EQ(build(), nQXDMM220::kInternalDriverError);
  // In the DMA order the coordinator follows the tap. The tap as last entry shows that the build
  // got that far and failed at the coordinator, before entering it.
  EXPECT_EQ(entries().back(), "add TAP env2");
  // The groups entered before the failure can still be deployed, which is how the tap's settings
  // become visible to the next check.
  EXPECT_EQ(deploy(), 0);
  EXPECT_TRUE(deployed()["TAP"].dmaAttributes.empty()) << "no configuration block on USB";
}

TEST_F(Deployment, TheScanListIsRefusedBeyondTheRecordsLength) {
  prepare(qxtest::kPXIV31A, kPIO);
  ASSERT_EQ(build(), 0);
  ASSERT_EQ(deploy(), 0);
  const std::vector<uint16_t> words = deployed()["SLC"].scanList;
  ASSERT_FALSE(words.empty());
  // A reference into the capability record that the engine's own lookup reads as well, not a copy.
  // Changing it affects later builds in this process, so the original maximum has to be put back.
  nQXDMMCAPS000::tDMMCapsDeviceInfo& device = *nQXDMMCAPS000::findDMMCaps(qxtest::kPXIV31A)->deviceInfo;
  const uint32_t maximum = device.maxScanListWords;
  struct tCase {
    uint32_t maximum;
    int32_t result;
  };
  // The two cases sit on either side of the limit: a list exactly as long as the maximum is
  // accepted, one word more than the maximum is refused.
  for (const tCase& c : {tCase{static_cast<uint32_t>(words.size()), 0},
                         tCase{static_cast<uint32_t>(words.size() - 1), nQXDMM220::kScanListTooLong}}) {
    device.maxScanListWords = c.maximum;
    // Without this the second build would find nothing changed, and the scan list would not be
    // generated and measured against the new maximum.
    session->setDirty(true);
    qxmrl_test::clearEvents();
    // An EXPECT and not an ASSERT, so that a mismatch does not leave the test before the next line
    // restores the record.
    EXPECT_EQ(build(), c.result);
    device.maxScanListWords = maximum;
  }
  // Generated again from the same configuration, the same words.
  session->setDirty(true);
  qxmrl_test::clearEvents();
  ASSERT_EQ(build(), 0);
  ASSERT_EQ(deploy(), 0);
  EXPECT_EQ(deployed()["SLC"].scanList, words);
}

// The engine's scan list with a length of its own choosing: everything else
// goes to the real one. Once the length is read, the platform refuses every
// allocation, so a buffer made for the length shows as the allocator's code.
class tScanListOfLength final : public nQXSLGEN300::iScanList {
 public:
  // Keeps a reference to the real list and does not own it, so the real one has to outlive this
  // object.
  tScanListOfLength(nQXSLGEN300::iScanList& real, int32_t length) : _real(real), _length(length) {}
  void trace(nQXMDBG100::tTrace& stream) override { _real.trace(stream); }
  void generate(tStatus2& status) override { _real.generate(status); }
  int32_t getI32(int32_t id, tStatus2& status) override {
    // Only the element count is answered here. Every other integer attribute comes from the real
    // list, so the build sees an otherwise ordinary configuration.
    if (id != nQXSLGEN300::kSLNumScanListElements) return _real.getI32(id, status);
    ++lengthReads;
    qxpalu_test::failAllocation(1, true);
    return _length;
  }
  double getF64(int32_t id, tStatus2& status) override { return _real.getF64(id, status); }
  void setI32(int32_t id, int32_t value, tStatus2& status) override { _real.setI32(id, value, status); }
  void setF64(int32_t id, double value, tStatus2& status) override { _real.setF64(id, value, status); }
  void setInputs(const nQXSLGEN300::tMeasurementInfoArray& infos, nQXSLGEN300::iScanAcqInfo* acquisition,
                 tStatus2& status) override {
    _real.setInputs(infos, acquisition, status);
  }
  const char* getI32AttributeName(int32_t id, tStatus2& status) override {
    return _real.getI32AttributeName(id, status);
  }
  const char* getF64AttributeName(int32_t id, tStatus2& status) override {
    return _real.getF64AttributeName(id, status);
  }
  nQXSLGEN300::iScanAcqInfo* getScanAcqInfo(tStatus2& status) override { return _real.getScanAcqInfo(status); }
  void writeHWScanList(uint16_t* words, int32_t length, tStatus2& status) override {
    // Counted before it is forwarded, so even an attempt to write with a bad length would show in
    // the test.
    ++writes;
    _real.writeHWScanList(words, length, status);
  }

  int lengthReads = 0;
  int writes = 0;

 private:
  nQXSLGEN300::iScanList& _real;
  int32_t _length;
};

// A negative length is refused like one beyond the record's, before a buffer
// is allocated for it or a word is written.
TEST_F(Deployment, ANegativeScanListLengthIsRefusedBeforeAnythingIsAllocated) {
  prepare(qxtest::kPXIV31A, kPIO);
  // Swapping in a null pointer is how the test gets hold of the engine's own list, which it needs
  // both to forward to and to restore later.
  nQXSLGEN300::iScanList* real = inspect().replaceScanList(nullptr);
  ASSERT_NE(real, nullptr);
  tScanListOfLength negative(*real, -1);
  inspect().replaceScanList(&negative);
  session->setDirty(true);
  // The result is only stored for now. The allocator has to work again and the real list has to be
  // back before any expectation can fail and start to report.
  const int32_t built = build();
  qxpalu_test::disarm();
  inspect().replaceScanList(real);
  // The code tells the order of the steps: had a buffer been requested first, the armed allocator
  // would have refused it and its own code would appear here.
  EXPECT_EQ(built, nQXDMM220::kScanListTooLong);
  EXPECT_EQ(negative.lengthReads, 1);
  EXPECT_EQ(negative.writes, 0);
  EXPECT_TRUE(entries().empty());
}

// Trigger routing: which terminal reaches "Scanner Advanced", the
// measurement-complete route and whether the terminal operation takes part.
struct tRouteCase {
  // The fields from name to destinationSlope, except for the name itself, are set on the session.
  // The last four are expectations: the routed source, the modifiers of the two routes and the
  // result of the build.
  const char* name;
  ViInt32 triggerType;
  ViInt32 sampleType;
  ViInt32 sampleCount;
  ViInt32 operationMode;
  ViInt32 triggerSlope;
  ViInt32 sampleSlope;
  const char* destination;
  ViInt32 destinationSlope;
  const wchar_t* source;
  uint32_t modifiers;
  uint32_t completeModifiers;
  int32_t result;
};

class Routes : public Deployment {};

TEST_F(Routes, TheTriggerThatPacesTheScannerIsRouted) {
  // The expected modifiers are 2 when the slope that counts is 1, and 0 when it is 0, even if the
  // source is "None". With several samples, an immediate trigger and the multimeter operation the
  // sample trigger's slope counts: "sample trigger decides" has slopes 0 and 1 and expects 2. In
  // the other cases it is the trigger's own: "waveforms take the trigger" has the same slopes and
  // expects 0. The measurement-complete route follows the destination slope in the same way.
  const tRouteCase cases[] = {
      {"terminal trigger, one sample", kTriggerTypeTerminal, kTriggerTypeImmediate, 1, kOperationMultimeter, 0, 1, "",
       0, L"PFI0", 0, 0, 0},
      {"software trigger, one sample", kTriggerTypeSoftware, kTriggerTypeTerminal, 1, kOperationMultimeter, 1, 0, "", 0,
       L"None", 2, 0, 0},
      {"sample trigger decides", kTriggerTypeImmediate, kTriggerTypeTerminal, 5, kOperationMultimeter, 0, 1, "", 1,
       L"PFI1", 2, 2, 0},
      {"sample trigger not a terminal", kTriggerTypeImmediate, kTriggerTypeInterval, 5, kOperationMultimeter, 0, 1, "",
       0, L"None", 2, 0, 0},
      {"waveforms take the trigger", kTriggerTypeImmediate, kTriggerTypeTerminal, 5, kOperationWaveform, 0, 1, "", 0,
       L"None", 0, 0, 0},
      {"terminal trigger wins over samples", kTriggerTypeTerminal, kTriggerTypeTerminal, 5, kOperationMultimeter, 1, 0,
       "PFI7", 0, L"PFI0", 2, 0, 0},
  };
  for (const tRouteCase& c : cases) {
    SCOPED_TRACE(c.name);
    prepare(qxtest::kPXIV31A, kPIO);
    // The two terminals differ, so the source found in the route shows which of the triggers was
    // chosen.
    session->set(QXDMM_ATTR_DIGITAL_TRIGGER_SOURCE, "PFI0");
    session->set(QXDMM_ATTR_DIGITAL_SAMPLE_TRIGGER, "PFI1");
    session->set(QXDMM_ATTR_TRIGGER_TYPE, c.triggerType);
    session->set(QXDMM_ATTR_SAMPLE_TRIGGER_TYPE, c.sampleType);
    session->set(QXDMM_ATTR_SAMPLE_COUNT, c.sampleCount);
    session->set(QXDMM_ATTR_OPERATION_MODE, c.operationMode);
    session->set(QXDMM_ATTR_TRIGGER_SLOPE, c.triggerSlope);
    session->set(QXDMM_ATTR_SAMPLE_TRIGGER_SLOPE, c.sampleSlope);
    session->set(QXDMM_ATTR_DIGITAL_MEAS_COMPLETE_DEST, c.destination);
    session->set(QXDMM_ATTR_MEAS_DEST_SLOPE, c.destinationSlope);
    tStatus2 status;
    engine->setOptimizeSwitchingDirty(0, status);
    EXPECT_EQ(build(), c.result);
    const auto specifiers = qxmru_test::specifiers();
    // Has to be an ASSERT because the lines below index the list. The order is fixed: the scanner
    // route, the measurement-complete route, then the terminal operation.
    ASSERT_EQ(specifiers.size(), 3u);
    EXPECT_EQ(specifiers[0].destination, L"Scanner Advanced");
    EXPECT_EQ(specifiers[0].source, c.source);
    EXPECT_EQ(specifiers[0].modifiers, c.modifiers);
    EXPECT_EQ(specifiers[1].source, L"Voltmeter Complete");
    EXPECT_EQ(specifiers[1].destination, std::wstring(c.destination, c.destination + std::strlen(c.destination)));
    EXPECT_EQ(specifiers[1].modifiers, c.completeModifiers);
    EXPECT_EQ(specifiers[2].terminal, L"ExternalVMC");
    EXPECT_EQ(specifiers[2].whatToDo, 1u);
    for (const auto& s : specifiers) EXPECT_EQ(s.compiles, 1u);
    // The specifiers are looked up by position, so each case has to start without those of the
    // case before. The engine goes first, then the recorded routing state is reset.
    engine->destroyDevice(status);
    qxmru_test::reset();
  }
}

TEST_F(Routes, ADestinationSlopeOtherThanRisingOrFallingIsRefused) {
  prepare(qxtest::kPXIV31A, kPIO);
  // Both tables are static because the session keeps a pointer to them, not a copy. The row for
  // the value 1 carries 5 as its command value.
  static IviRangeTableEntry rows[] = {{0, 0, 0, "", 0}, {1, 0, 0, "", 5}, IVI_RANGE_TABLE_LAST_ENTRY};
  static IviRangeTable odd = {IVI_VAL_DISCRETE, VI_TRUE, VI_TRUE, rows};
  ASSERT_EQ(Ivi_SetStoredRangeTablePtr(session->vi(), QXDMM_ATTR_MEAS_DEST_SLOPE, &odd), VI_SUCCESS);
  // Setting 1 passes the range check, since the table lists it. The refusal therefore has to come
  // from the engine's build.
  session->set(QXDMM_ATTR_MEAS_DEST_SLOPE, 1);
  EXPECT_EQ(build(), nQXDMM220::kInternalDriverError);
}

TEST_F(Routes, TheExternalLineKeepsTheTerminalOperationOutOfCommitAndUncommit) {
  // The operations scripted here, 1 for commit and 4 for uncommit, are the numbers that come back
  // as "op1 ROUTE" and "op4 ROUTE" in the recorded steps. They are set up once and serve all three
  // destinations.
  qxmru_test::scriptControlOperation(qxmru_test::tSpecifierKind::terminalOperation, qxmru_test::tPhase::commit,
                                     qxmru_test::kOwnPrimitiveID, 1);
  qxmru_test::scriptControlOperation(qxmru_test::tSpecifierKind::terminalOperation, qxmru_test::tPhase::uncommit,
                                     qxmru_test::kOwnPrimitiveID, 4);
  qxmru_test::setManagerMode(true);
  // The third name differs from the first only in case, and its operations are expected to run:
  // the external line is recognized by its exact spelling.
  for (const char* destination : {"ExternalVMC", "PFI2", "externalvmc"}) {
    SCOPED_TRACE(destination);
    prepare(qxtest::kPXIV31A, kPIO);
    session->set(QXDMM_ATTR_DIGITAL_MEAS_COMPLETE_DEST, destination);
    tStatus2 status;
    engine->control(tQXGEL::kControlCommit, status);
    engine->control(tQXGEL::kControlUncommit, status);
    EXPECT_EQ(status.code, 0);
    std::vector<std::string> routeOps;
    // Commit and uncommit run steps for the other primitives too, so only those of the routes are
    // picked out.
    for (const std::string& step : steps()) {
      if (step.find("ROUTE") != std::string::npos) routeOps.push_back(step);
    }
    const bool external = std::string(destination) == "ExternalVMC";
    const std::vector<std::string> expected =
        external ? std::vector<std::string>{} : std::vector<std::string>{"op1 ROUTE", "op4 ROUTE"};
    EXPECT_EQ(routeOps, expected);
    engine->destroyDevice(status);
  }
}

TEST_F(Routes, SpecifiersDeployThroughTheEnginesManagerSlots) {
  // Switched on before the engine is made. In this mode the specifiers show up in the change list
  // as ROUTE entries, one for each of the three.
  qxmru_test::setManagerMode(true);
  prepare(qxtest::kPXIV31A, kPIO);
  ASSERT_EQ(build(), 0);
  std::vector<std::string> routeEntries;
  for (const std::string& entry : entries()) {
    if (entry.find("ROUTE") != std::string::npos) routeEntries.push_back(entry);
  }
  EXPECT_EQ(routeEntries, (std::vector<std::string>{"add ROUTE env2", "add ROUTE env2", "add ROUTE env2"}));
  ASSERT_EQ(deploy(), 0);
  // A changed trigger compiles the routes again: they update.
  session->set(QXDMM_ATTR_TRIGGER_SLOPE, 0);
  // The slope alone is not enough for this test: the dirty attribute marks the trigger
  // configuration as changed, so the build goes through the routes again.
  session->setBoolean(QXDMM_ATTR_TRIGGER_CONFIG_DIRTY, true);
  qxmrl_test::clearEvents();
  ASSERT_EQ(build(), 0);
  size_t updates = 0;
  for (const qxmrl_test::tEvent& e : qxmrl_test::events()) updates += e.kind == tEventKind::changeListUpdate;
  EXPECT_EQ(updates, 4u) << "three routes and the trigger";
  // Teardown takes them out and gives their IDs back.
  qxmrl_test::clearEvents();
  tStatus2 status;
  engine->destroyDevice(status);
  EXPECT_EQ(status.code, 0);
  size_t removes = 0;
  for (const qxmrl_test::tEvent& e : qxmrl_test::events()) removes += e.kind == tEventKind::changeListRemove;
  // Three removals are the three routes; the other groups are not taken out through the change
  // list. The next line then checks that no ID at all is left allocated, theirs included.
  EXPECT_EQ(removes, 3u);
  EXPECT_EQ(qxmrl_test::liveObjects().allocatedIDs, 0);
}

}  // namespace
}  // namespace geltest
