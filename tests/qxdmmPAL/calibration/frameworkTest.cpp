// The calibration primitive in a runtime of the driver framework stand-in,
// as the calibration manager builds it: the runtime creates the supervisor
// by name, binds it a copy of the settings rebuilt from their external form
// and delivers the operations to it.
#include <dlfcn.h>

#include <memory>

#include "calibrationFixture.h"
#include "dataRoot.h"
#include "eepromSeed.h"
#include "qxdmmcaps/positions.h"
#include "qxmrl/changeList.h"
#include "qxmrl/identifiers.h"
#include "qxmrl/runtime.h"
#include "tCalibrationSettings.h"
#include "timeZone.h"

namespace calibrationtest {
namespace {

using namespace nQXDMM220;

constexpr const char* kRuntimeDevice = "CalRuntime";

// A runtime with one calibration primitive for a device name: the change
// list's add, the apply and the two reservation steps.
class tCalibrationRuntime {
 public:
  // The order matters: the settings need their ID and device name before they are added, since the
  // runtime works on a copy rebuilt from them. All steps share one status, and its final code
  // becomes the result each test asserts first.
  explicit tCalibrationRuntime(const std::string& deviceName) {
    tStatus2 status;
    runtime = nQXMRL110::tRuntimeFactory::createRuntime(status);
    changes = nQXMRL100::tRuntimeSpecificationChangeListFactory::createChangeList(status);
    id = runtime->allocateRuntimePrimitiveID(status);
    settings = std::make_unique<tSettings>(kCalibrationSettingsClassName);
    settings->get()->setRuntimePrimitiveID(id, status);
    rename(deviceName, status);
    nQXMRL100::tEnvironmentID environment(1, "", status);
    changes->addPrimitiveSettings(*settings->get(), settings->get()->getSupervisorClassName(status), environment,
                                  status);
    runtime->applyChangeList(*changes, status);
    // Emptied after the apply, so that a later update through the same list carries only its own
    // change.
    changes->clear(status);
    runtime->prepareReserve(status);
    runtime->reserve(status);
    result = status.code;
  }
  // The change list goes before the runtime. The settings member is destroyed after this body, so
  // it outlives both.
  ~tCalibrationRuntime() {
    tStatus2 status;
    nQXMRL100::tRuntimeSpecificationChangeListFactory::destroyChangeList(changes, status);
    nQXMRL110::tRuntimeFactory::destroyRuntime(runtime, status);
  }
  tCalibrationRuntime(const tCalibrationRuntime&) = delete;
  tCalibrationRuntime& operator=(const tCalibrationRuntime&) = delete;

  // Changes only the settings held here. The runtime's copy follows when the change list gets an
  // add or update and is applied. The cast uses the class ID the registry holds for the settings
  // class.
  void rename(const std::string& deviceName, tStatus2& status) {
    int32_t status0 = 0;
    const nQXORB100::tClass cls = nQXORB100::tClass::forName(kCalibrationSettingsClassName, status0);
    static_cast<tCalibrationSettings*>(settings->object()->___CPPKRLDynamicCast(cls.getImplementation()->getClassID()))
        ->setDeviceName(deviceName.c_str(), status);
  }
  // Operation `code` with the manager's blocks.
  int32_t run(uint32_t code, tReply* reply, int32_t area = 0) {
    // The operation block is 8 bytes, the primitive ID first and then the code. Only 258 and 261
    // get a request block: run(258, &reply, 0) sends the ID and 258, then a 4-byte request holding
    // area 0. Every other code gets a null request.
    tStatus2 status;
    uint8_t bytes[8] = {};
    tFixedSizeControlParameterBlock operation(bytes, 8);
    operation.writeU32(id, status);
    operation.writeU32(code, status);
    tAreaRequest request(area);
    const bool withArea = code == kCalibrationSupervisorGetCalDateAndTime || code == kCalibrationSupervisorGetLastCalTemp;
    runtime->control(operation, withArea ? &request.block : nullptr, reply != nullptr ? &reply->block : nullptr,
                     status);
    return status.code;
  }

  nQXMRL110::iRuntime* runtime = nullptr;
  nQXMRL100::iRuntimeSpecificationChangeList* changes = nullptr;
  uint32_t id = 0;
  std::unique_ptr<tSettings> settings;
  int32_t result = 0;
};

int64_t liveSupervisors() { return qxorb_test::liveInstanceCount(kCalibrationSupervisorClassName); }

using Framework = CalibrationTest;

TEST_F(Framework, TheRuntimeRunsTheSupervisorItMadeByName) {
  qxtest::tSimulatedDevice device = qxtest::registerSimulatedDevice(kRuntimeDevice, kPxiV31A);
  // Counted before the runtime exists. The one extra instance expected below is the helper's own
  // settings; a second would be a rebuilt copy the runtime had kept.
  const int64_t settingsBefore = qxorb_test::liveInstanceCount(kCalibrationSettingsClassName);
  {
    tCalibrationRuntime r(kRuntimeDevice);
    ASSERT_EQ(r.result, 0);
    EXPECT_EQ(liveSupervisors(), 1);
    EXPECT_EQ(qxorb_test::liveInstanceCount(kCalibrationSettingsClassName), settingsBefore + 1)
        << "the runtime deleted the settings it rebuilt";
    tStatus2 status;
    EXPECT_EQ(r.runtime->getSupervisor(r.id, status)->___CPPKRLDynamicCast(&iPrimitiveSupervisor::___classID) !=
                  nullptr,
              true);

    qxmrl_test::clearEvents();
    // Makes the driver's self test fail, so 256 is the one row of the table with an error.
    fake().results[8] = static_cast<ViStatus>(0xBFFA4017);
    std::snprintf(fake().selfTestMessage, sizeof fake().selfTestMessage, "Bad");
    struct tOperation {
      uint32_t code;
      uint32_t replySize;  // 0: no reply block
      int32_t expected;
    };
    // The order counts: 263 reads the message that 256 left behind, with six other operations run
    // in between.
    const tOperation operations[] = {
        {256, 8, static_cast<int32_t>(0xBFFA4017)},
        {257, 0, 0},
        {258, 20, 0},
        {259, 33, 0},
        {260, 4, 0},
        {261, 8, 0},
        {262, 8, 0},
        {263, 4 + kSelfTestMessageReplyExtra, 0},
    };
    std::vector<std::string> expected;
    std::string message;
    for (const tOperation& op : operations) {
      // A block is built even for size 0, but then a null pointer is passed in its place.
      tReply reply(op.replySize);
      EXPECT_EQ(r.run(op.code, op.replySize != 0 ? &reply : nullptr), op.expected) << op.code;
      if (op.code == 263) message = reply.text();
      // The expected log line carries a suffix only on failure: 256 gives its name, the class and
      // " !-1074118633", which is 0xBFFA4017 as a signed number; the other rows end at the class
      // name.
      expected.push_back("op" + std::to_string(op.code) + " " + kCalibrationSupervisorClassName +
                         (op.expected < 0 ? " !" + std::to_string(op.expected) : ""));
    }
    EXPECT_EQ(message, "Bad\r");
    EXPECT_EQ(qxmrl_test::controlEntries(), expected);
    for (const qxmrl_test::tEvent& e : qxmrl_test::events()) {
      if (e.kind != qxmrl_test::tEventKind::primitiveControl) continue;
      // Checks the blocks that were really delivered against the supervisor's own table of sizes,
      // so the manager's side and the table cannot drift apart unnoticed.
      const tCalibrationOperationRow* row = findCalibrationOperation(e.code);
      ASSERT_NE(row, nullptr);
      EXPECT_EQ(e.input.size(), row->requestSize) << e.code;
      EXPECT_EQ(e.hasOutput, row->replySize != 0) << e.code;
    }
    EXPECT_EQ(_fake20.calls(10), _fake20.calls(12));
    // Seven for eight operations: one of them is answered without opening the driver.
    EXPECT_EQ(_fake20.calls(10), 7u);

    // An update reaches the held copy; the name in use stays.
    tStatus2 update;
    // The new name reaches the runtime through the update and the apply, yet the next operation
    // still opens the name bound at the start.
    r.rename("Elsewhere", update);
    nQXMRL100::tEnvironmentID environment(1, "", update);
    r.changes->updatePrimitiveSettings(*r.settings->get(), environment, 0, update);
    r.runtime->applyChangeList(*r.changes, update);
    EXPECT_EQ(update.code, 0);
    tReply size(4);
    EXPECT_EQ(r.run(260, &size), 0);
    EXPECT_STREQ(fake().resourceNameSeen, kRuntimeDevice);

    // A scripted reply answers first and skips the supervisor.
    qxmrl_test::scriptPrimitive(nQXORB100::tGUID(), kCalibrationSupervisorClassName, 260,
                                qxmrl_test::tReply{0, qxmrl_test::tReplyBytes().i32(99).bytes(), 1});
    // Taken after the update's operation, so an unchanged count shows that the scripted 99 came
    // back without the driver being opened.
    const uint32_t opens = _fake20.calls(10);
    tReply scripted(4);
    EXPECT_EQ(r.run(260, &scripted), 0);
    EXPECT_EQ(scripted.i32(), 99);
    EXPECT_EQ(_fake20.calls(10), opens);
  }
  // The inner block has ended, so the helper's destructor has already destroyed the runtime.
  EXPECT_EQ(liveSupervisors(), 0) << "destroying the runtime deleted the supervisor";
  EXPECT_EQ(qxmrl_test::liveObjects().runtimes, 0);
}

TEST_F(Framework, ReleasingTheIDDeletesTheSupervisor) {
  tCalibrationRuntime r(kRuntimeDevice);
  ASSERT_EQ(r.result, 0);
  EXPECT_EQ(liveSupervisors(), 1);
  tStatus2 status;
  // Released while the runtime is still alive, so the supervisor's end is due to the ID and not to
  // the runtime's destruction.
  r.runtime->releaseRuntimePrimitiveID(r.id, status);
  EXPECT_EQ(status.code, 0);
  EXPECT_EQ(liveSupervisors(), 0);
}

// A trial load that is closed at once. RTLD_NOW resolves the symbols here, so a missing one fails
// this check and not a later call.
bool v31xLibraryLoads() {
  void* library = dlopen(QX_V31X_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) return false;
  dlclose(library);
  return true;
}

// The operations through the real V31x library on a simulated device found by
// its name: each open re-enters the broker and the runtime stand-in while the
// runtime runs the supervisor.
TEST_F(Framework, ASimulatedV31ASelfTestsAndReportsItsCalibrationDate) {
  ASSERT_TRUE(v31xLibraryLoads());
  // SetUp pointed the loader at the fakes; undone here so that the real library is found.
  qxpalu_test::resetLibrarySearchPath();
  qxtest::installAllFirmware();
  qxtest::tSimulatedDevice device = qxtest::registerSimulatedDevice("CalPXI", kPxiV31A, 0x30);
  // 15 July 2022, 13:30 UTC, as the self-calibration section stores it.
  using namespace nQXDMMCAPS000::layoutPosition;
  // Day, month, two year bytes, hour and minute, two decimal digits to a byte. The reply puts the
  // month first: {7, 15, 2022, 13, 30}.
  qxtest::seedEEPROMField(kPxiV31A, device.guid(), kSelfCalArea, kCalDateField, {0x15, 0x07, 0x20, 0x22, 0x13, 0x30});
  // Holds for the rest of the test, so a conversion to local time leaves 13:30 as it is.
  qxtest::tTimeZoneScope zone("UTC0");
  tCalibrationRuntime r("CalPXI");
  ASSERT_EQ(r.result, 0);
  tReply selfTest(8);
  EXPECT_EQ(r.run(256, &selfTest), 0);
  // The 8-byte reply holds two 32-bit values; reading advances through the block, so the two
  // identical lines check different fields.
  EXPECT_EQ(selfTest.i32(), 0);
  EXPECT_EQ(selfTest.i32(), 0);
  tReply date(20);
  EXPECT_EQ(r.run(258, &date, 0), 0);
  std::vector<int32_t> fields;
  // Five reads of 4 bytes use up the 20-byte reply.
  for (int i = 0; i < 5; ++i) fields.push_back(date.i32());
  EXPECT_EQ(fields, (std::vector<int32_t>{7, 15, 2022, 13, 30}));
  // The one left is the helper's own, which is still in scope.
  EXPECT_EQ(qxmrl_test::liveObjects().runtimes, 1) << "every session's runtime is gone again";
}

}  // namespace
}  // namespace calibrationtest
