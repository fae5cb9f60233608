// Creating and destroying the device: the loader wait, the identity, the
// driver client, the generator objects, the routes and the EEPROM bracket;
// the self test and the small accessors.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <functional>
#include <string>

#include "dataRoot.h"
#include "driverCommon/qxdmmAttributes.h"
#include "driverCommon/qxdmmCodes.h"
#include "engineFixture.h"
#include "qxmhwcf/testing.h"
#include "qxmrl/codes.h"
#include "qxmrl/testing.h"
#include "qxmru/testing.h"
#include "qxpalu/sync.h"
#include "qxpalu/testing.h"
#include "testSeam.h"

namespace geltest {
namespace {

using qxmrl_test::tEventKind;

// Lists the devices for which a client was created, in call order since the last clearEvents.
// Tests that create more than once clear the log in between.
std::vector<nQXORB100::tGUID> brokerCreates() {
  std::vector<nQXORB100::tGUID> devices;
  for (const qxmrl_test::tEvent& e : qxmrl_test::events()) {
    if (e.kind == tEventKind::brokerCreate) devices.push_back(e.device);
  }
  return devices;
}

// Keeps the order of the releases and also the kNoID entries, since both are part of what the
// destroy test checks.
std::vector<uint32_t> releasedIDs() {
  std::vector<uint32_t> ids;
  for (const qxmrl_test::tEvent& e : qxmrl_test::events()) {
    if (e.kind == tEventKind::releaseID) ids.push_back(e.primitiveID);
  }
  return ids;
}

// Bytes before firstNonZero stay zero and the others are seed plus index, cut to eight bits. For
// example, guidFrom(0x70, 0) runs from 0x70 to 0x7F.
nQXORB100::tGUID guidFrom(uint8_t seed, int firstNonZero) {
  uint8_t bytes[16] = {};
  for (int i = firstNonZero; i < 16; ++i) bytes[i] = static_cast<uint8_t>(seed + i);
  return nQXORB100::tGUID::fromBytes(bytes);
}
// The first eight bytes are zero: seed 0x40 gives eight zeros and then 0x48 to 0x4F.
nQXORB100::tGUID guidWithPrefixZero(uint8_t seed) { return guidFrom(seed, 8); }

TEST_F(EngineTest, ASimulatedDeviceMarksTheSessionAndKeepsProgrammedIO) {
  create(qxtest::kPXIV31A);
  EXPECT_TRUE(session->getBoolean(IVI_ATTR_SIMULATE));
  tStatus2 status;
  EXPECT_EQ(engine->getIsSimulated(status), 1u);
  engine->setDataTransferMode(nQXSLD110::tFIFOPrimitiveSettings::kTransferDMA, status);
  // The request for DMA is ignored rather than refused: the simulated device still answers
  // programmed I/O.
  EXPECT_EQ(engine->getDataTransferMode(status), nQXSLD110::tFIFOPrimitiveSettings::kTransferProgrammedIO);
  nQXORB100::tGUID guid;
  engine->getGUID(guid, status);
  EXPECT_EQ(guid, session->device());
  EXPECT_EQ(brokerCreates(), std::vector<nQXORB100::tGUID>{session->device()});
  // Each of the three specifiers is initialized on the device.
  const auto specifiers = qxmru_test::specifiers();
  ASSERT_EQ(specifiers.size(), 3u);
  for (const auto& s : specifiers) {
    EXPECT_TRUE(s.initialized);
    EXPECT_EQ(s.device, session->device());
  }
}

TEST_F(EngineTest, TheIdentityComesFromTheSessionOrItsSimulatedDevice) {
  // Unset: the client of the nil identity.
  open(qxtest::kPXIV31A);
  // The nil identity has to be a known device here, or the creation would fail before showing
  // which identity it used.
  qxmhwcf_test::addDevice({nQXORB100::tGUID(), "Dev0", qxtest::kPXIV31A, true});
  session->setAddr(QXDMM_ATTR_CONFIG_DEVICE_GUID, nullptr);
  tStatus2 status;
  engine->createDevice(status);
  EXPECT_EQ(status.code, 0);
  EXPECT_EQ(brokerCreates(), std::vector<nQXORB100::tGUID>{nQXORB100::tGUID()});

  // A zero prefix stands for the simulated device of the session.
  qxmrl_test::clearEvents();
  // Opening again gives a session without the identity set above, and the cleared log shows only
  // this creation.
  open(qxtest::kPXIV31A);
  nQXORB100::tGUID prefixed = guidWithPrefixZero(0x40);
  nQXORB100::tGUID simulated = guidFrom(0x70, 0);
  qxmhwcf_test::addDevice({simulated, "Sim", qxtest::kPXIV31A, true});
  uint8_t identity[16];
  std::memcpy(identity, prefixed.getBytes(), 16);
  uint8_t simulatedIdentity[16];
  std::memcpy(simulatedIdentity, simulated.getBytes(), 16);
  session->setAddr(QXDMM_ATTR_CONFIG_DEVICE_GUID, identity);
  session->setAddr(QXDMM_ATTR_IVISIM_DEVICE_GUID_PTR, simulatedIdentity);
  // The status is replaced so that nothing from the previous creation carries over into this one.
  status = tStatus2();
  engine->createDevice(status);
  EXPECT_EQ(status.code, 0);
  EXPECT_EQ(brokerCreates(), std::vector<nQXORB100::tGUID>{simulated});

  // Without the simulated device's identity nothing is created.
  qxmrl_test::clearEvents();
  open(qxtest::kPXIV31A);
  // The identity again has a zero prefix, but this new session was not given the simulated
  // device's address, so there is nothing to stand in for it.
  session->setAddr(QXDMM_ATTR_CONFIG_DEVICE_GUID, identity);
  status = tStatus2();
  engine->createDevice(status);
  EXPECT_EQ(status.code, nQXDMM220::kInternalDriverError);
  EXPECT_TRUE(brokerCreates().empty());
  EXPECT_STREQ(status.getFile(), "source/gel/tQXGEL");
  EXPECT_STREQ(status.getComponent(), "qxdmmPAL");
}

// The product number is mapped to a client class of another kind. The creation must refuse that
// client and also destroy it, or its proxy would stay alive.
TEST_F(EngineTest, AClientOfAnotherKindIsRefusedAndGivenBack) {
  open(qxtest::kPXIV31A);
  qxmrl_test::setClientClass(qxtest::kPXIV31A, "nQXSLD110::tG50ADriverClient");
  tStatus2 status;
  engine->createDevice(status);
  EXPECT_EQ(status.code, nQXDMM220::kNoConnection);
  EXPECT_EQ(qxmrl_test::liveObjects().proxies, 0);
  int destroyed = 0;
  for (const qxmrl_test::tEvent& e : qxmrl_test::events()) destroyed += e.kind == tEventKind::brokerDestroy;
  EXPECT_EQ(destroyed, 1);
}

// The device loader: waited on for a minute when it is there, skipped when
// it is not, and any failure of the wait is the loader's.
TEST_F(EngineTest, TheDeviceLoaderIsWaitedForWhenPresent) {
  // A failure code of 0 injects nothing. The last field is the number of waits expected: none when
  // the loader is missing or its event cannot be opened.
  struct tCase {
    const char* name;
    bool hidden;
    int32_t openFailure;
    int32_t waitFailure;
    int32_t result;
    size_t waits;
  };
  // A failed open keeps its own code, -1234, while a timeout and any other failed wait both become
  // kDeviceLoaderNotReady. A missing loader is no error.
  const tCase cases[] = {
      {"signalled", false, 0, 0, 0, 1},
      {"no loader", true, 0, 0, 0, 0},
      {"open fails", false, -1234, 0, -1234, 0},
      {"wait times out", false, 0, kSyncTimedOut, nQXDMM220::kDeviceLoaderNotReady, 1},
      {"wait fails", false, 0, -4321, nQXDMM220::kDeviceLoaderNotReady, 1},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    open(qxtest::kPXIV31A);
    qxpalu_test::clearSyncRecords();
    qxpalu_test::hideNamedEvents(c.hidden);
    if (c.openFailure != 0) qxpalu_test::failSyncOpen(c.openFailure);
    if (c.waitFailure != 0) qxpalu_test::failSyncWait(c.waitFailure);
    tStatus2 status;
    engine->createDevice(status);
    EXPECT_EQ(status.code, c.result);
    std::vector<qxpalu_test::tSyncOpen> opens;
    for (const auto& o : qxpalu_test::syncOpens()) {
      // Other synchronization objects may be opened during the creation, so only the opens of the
      // loader's event are kept.
      if (o.name == iSync::kDeviceLoaderEventName) opens.push_back(o);
    }
    // The open is tried once in every case, also when the event is hidden; that is how its absence
    // is found.
    ASSERT_EQ(opens.size(), 1u);
    EXPECT_EQ(opens[0].kind, 1u);
    EXPECT_EQ(opens[0].mode, 3u);
    EXPECT_EQ(opens[0].flags, 13u);
    const auto waits = qxpalu_test::syncWaits();
    ASSERT_EQ(waits.size(), c.waits);
    if (c.waits != 0) {
      EXPECT_EQ(waits[0].timeout, 60000u);
    }
    // The client is created exactly when the result is 0, so the row without a loader must show a
    // creation as well.
    EXPECT_EQ(brokerCreates().empty(), c.result != 0) << "a failure stops before the client";
    engine->destroyDevice(status);
    qxmrl_test::clearEvents();
  }
  // The switch outlives the test, so it is turned back for the tests that follow.
  qxpalu_test::hideNamedEvents(false);
}

// Each step of the creation fails in turn; the first error stays, and the
// teardown leaves nothing behind.
TEST_F(EngineTest, AHalfCreatedDeviceIsTornDownCompletely) {
  // The inject function runs after the session is opened and before the device is created, and
  // result is the code the creation must return.
  struct tCase {
    const char* name;
    std::function<void()> inject;
    int32_t result;
  };
  // The functions capture the fixture and not the session, so session->device() is read from the
  // session opened for that very case. The runtime row injects code 0; the creation itself turns
  // the missing runtime into a memory error.
  const tCase cases[] = {
      {"unknown device", [this] { qxmhwcf_test::removeDevice(session->device()); }, nQXMRL100::kUnknownDevice},
      {"unknown product",
       [this] {
         qxmrl_test::setClientClass(0x1234, "nQXSLD110::tV31ADriverClient");
         qxmhwcf_test::addDevice({session->device(), "PXI1Slot2", 0x1234, true});
         session->set(QXDMM_ATTR_CONFIG_PRODUCT_NUMBER, ViInt32{0x1234});
       },
       static_cast<int32_t>(0xFFFC9514)},
      {"runtime", [] { qxmrl_test::failCall(qxmrl_test::tCall::createRuntime, 0); }, nQXDMM220::kStatus2MemoryFull},
      {"change list", [] { qxmrl_test::failCall(qxmrl_test::tCall::createChangeList, -7); }, -7},
      {"specifier", [] { qxmru_test::failInitialize(qxmru_test::tSpecifierKind::terminalOperation, -8); }, -8},
      {"mode word",
       [this] {
         qxmrl_test::scriptPrimitive(session->device(), "nQXSLD110::tNonVolatileStoragePrimitiveSupervisor", 258,
                                     qxmrl_test::failureReply(-9, 0));
       },
       -9},
      {"reload",
       [this] {
         qxmrl_test::scriptPrimitive(session->device(), "nQXSLD110::tNonVolatileStoragePrimitiveSupervisor", 261,
                                     qxmrl_test::failureReply(-10, 0));
       },
       -10},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    qxmrl_test::reset();
    open(qxtest::kPXIV31A);
    c.inject();
    // Taken while the engine exists but before it creates anything, so the figure includes the
    // engine object.
    const int64_t blocksBefore = qxpalu_test::counters().liveBlocks;
    int32_t created = 0;
    int32_t destroyed = 0;
    {
      // The codes are copied out and both statuses end with this scope, so neither is alive when
      // the blocks are counted.
      tStatus2 status;
      engine->createDevice(status);
      created = status.code;
      // A separate status for the teardown shows its own result; the error of the creation would
      // otherwise cover it.
      tStatus2 teardown;
      engine->destroyDevice(teardown);
      destroyed = teardown.code;
    }
    EXPECT_EQ(created, c.result);
    EXPECT_EQ(destroyed, 0);
    const qxmrl_test::tLiveObjects live = qxmrl_test::liveObjects();
    EXPECT_EQ(live.runtimes, 0);
    EXPECT_EQ(live.changeLists, 0);
    EXPECT_EQ(live.proxies, 0);
    EXPECT_EQ(qxmru_test::liveSpecifiers(), 0);
    // The engine object itself was counted before.
    engine.reset();
    // With the engine gone the count must be strictly lower than before. Blocks left over from the
    // failed creation could make up for the engine's own and would show here.
    EXPECT_LT(qxpalu_test::counters().liveBlocks, blocksBefore);
  }
}

TEST_F(EngineTest, DestroyReleasesTheIDsInItsOrderAndASecondDestroyFindsNothing) {
  create(qxtest::kPXIV31A);
  attachHead();
  tStatus2 status;
  // Programmed I/O keeps the DMA tap and coordinator out of the build, so their IDs are still
  // unset when the device is destroyed.
  engine->setDataTransferMode(nQXSLD110::tFIFOPrimitiveSettings::kTransferProgrammedIO, status);
  // Reserving runs the build that hands out the IDs, and unreserving leaves the runtime idle for
  // the destroy.
  engine->control(tQXGEL::kControlReserve, status);
  engine->control(tQXGEL::kControlUnreserve, status);
  ASSERT_EQ(status.code, 0);
  // The build gave IDs to all groups but the DMA tap and coordinator.
  std::map<std::string, uint32_t> idOf;
  // The IDs are taken from the log by role before it is cleared. If a role was added twice, the
  // later ID wins.
  for (const qxmrl_test::tEvent& e : qxmrl_test::events()) {
    if (e.kind == tEventKind::changeListAdd) idOf[qxmrl_test::supervisorRole(e.supervisor)] = e.primitiveID;
  }
  qxmrl_test::clearEvents();
  engine->destroyDevice(status);
  EXPECT_EQ(status.code, 0);
  const uint32_t none = tQXGEL::kNoID;
  // All eight groups are released in a fixed order. The two unset ones still make a call each,
  // with kNoID, in the places of the tap and coordinator.
  EXPECT_EQ(releasedIDs(), (std::vector<uint32_t>{idOf["AI"], idOf["FIFO"], idOf["UMS"], idOf["KMS"], none, none,
                                                  idOf["SLC"], idOf["TRIG"]}));
  qxmrl_test::clearEvents();
  // The first destroy has let go of everything, so the second succeeds without a single call to
  // the runtime library.
  engine->destroyDevice(status);
  EXPECT_EQ(status.code, 0);
  EXPECT_TRUE(qxmrl_test::events().empty());
}

TEST_F(EngineTest, WithoutAClientTheClientOperationsAnswerNoClient) {
  // The session is open but createDevice has not run, so there is no client yet.
  open(qxtest::kPXIV31A);
  tStatus2 control;
  EXPECT_EQ(engine->driverControl(16, nullptr, nullptr, control), nQXDMM220::kNoConnection);
  tStatus2 reset;
  engine->reset(reset);
  EXPECT_EQ(reset.code, nQXDMM220::kNoConnection);
  tStatus2 selfTest;
  int16_t result = -1;
  engine->selfTest(result, nullptr, selfTest);
  EXPECT_EQ(selfTest.code, nQXDMM220::kNoConnection);
  // The result starts at -1 and must be 0 afterwards: the self test writes it even when it fails
  // for want of a client.
  EXPECT_EQ(result, 0);
}

TEST_F(EngineTest, SettersMarkTheirGroupsOnlyOnAChange) {
  create(qxtest::kPXIV31A, false);
  attachHead();
  tStatus2 status;
  engine->setDataTransferMode(nQXSLD110::tFIFOPrimitiveSettings::kTransferDMA, status);
  engine->setEffectiveRate(100.0, status);
  engine->control(tQXGEL::kControlReserve, status);
  ASSERT_EQ(status.code, 0);
  session->setDirty(false);
  // The query shares the outer status. If a setter had failed, the query would write nothing and
  // the 7 would fail the check.
  auto verified = [&] {
    uint32_t v = 7;
    engine->getIsVerified(v, status);
    return v;
  };
  ASSERT_EQ(verified(), 1u);
  // The rate repeats the one set before the build, and the other setters get values that do not
  // differ from what the engine holds, so no group is marked.
  engine->setEffectiveRate(100.0, status);
  engine->setAcqSize(0, status);
  engine->setStreamBufferSize(0, status);
  engine->setIsContinuous(0, status);
  engine->setTimeout(5, status);
  engine->setRunningSelfCal(0, 7, status);
  EXPECT_EQ(verified(), 1u) << "the same values change nothing";
  // NaN compares unequal to every value, itself included, so a comparison with the stored rate
  // always finds a difference.
  engine->setEffectiveRate(std::nan(""), status);
  EXPECT_EQ(verified(), 0u) << "a rate that is not a number counts as a change";
  engine->control(tQXGEL::kControlUnreserve, status);
  EXPECT_EQ(status.code, 0);
}

}  // namespace
}  // namespace geltest
