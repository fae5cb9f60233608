// What the framework keeps: a device's entry (image, marshal version, bound
// proxy) lives while something reaches the device, and the recordings only
// while the stand-ins record.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "mrlTestSupport.h"
#include "qxmhwcf/testing.h"
#include "qxmrl/driverProxy.h"
#include "qxmrl/runtime.h"
#include "qxmrl/tDriverBroker.h"
#include "qxmrl/testing.h"
#include "qxpalu/testing.h"

namespace {

using mrltest::guidOf;
using nQXMDBG100::tStatus2;
using nQXMRL110::iRuntime;
using nQXMRL110::tRuntimeFactory;

// A runtime with a non-volatile-storage primitive on the device, reserved;
// destroyed with the object. The primitive can leave the device before.
class tStorageRuntime {
 public:
  enum class tLeave { releaseID, removeEntry, moveToAnotherDevice };

  // Each step needs the one before: the ID goes into the settings before they are added, and the
  // list is applied before the reservation. One status runs through all the calls and is checked
  // once at the end.
  explicit tStorageRuntime(const nQXORB100::tGUID& device)
      : _settings(mrltest::kNVSupervisor, mrltest::storagePayload(device)) {
    tStatus2 status;
    _runtime = tRuntimeFactory::createRuntime(status);
    _changes = nQXMRL100::tRuntimeSpecificationChangeListFactory::createChangeList(status);
    _id = _runtime->allocateRuntimePrimitiveID(status);
    _settings.setRuntimePrimitiveID(_id, status);
    _changes->addPrimitiveSettings(_settings, mrltest::kNVSupervisor, environment(status), status);
    apply(status);
    _runtime->prepareReserve(status);
    _runtime->reserve(status);
    EXPECT_EQ(status.code, 0);
  }
  ~tStorageRuntime() {
    tStatus2 status;
    tRuntimeFactory::destroyRuntime(_runtime, status);
    nQXMRL100::tRuntimeSpecificationChangeListFactory::destroyChangeList(_changes, status);
  }
  // The object owns two raw pointers that its destructor gives back, so a copy would destroy both
  // a second time.
  tStorageRuntime(const tStorageRuntime&) = delete;
  tStorageRuntime& operator=(const tStorageRuntime&) = delete;

  void leave(tLeave how) {
    tStatus2 status;
    if (how == tLeave::releaseID) _runtime->releaseRuntimePrimitiveID(_id, status);
    if (how == tLeave::removeEntry) _changes->removePrimitiveSettings(_settings, status);
    if (how == tLeave::moveToAnotherDevice) {
      // The new payload names GUID 0x4F instead of the fixture's 0x40 while the ID stays, so the
      // update changes the device of the existing entry rather than adding another.
      _settings.setPayload(mrltest::storagePayload(guidOf(0x4F)));
      _changes->updatePrimitiveSettings(_settings, environment(status), 0, status);
    }
    // An edited change list does nothing until it is applied; releasing the ID acts on the runtime
    // directly and has no list to apply.
    if (how != tLeave::releaseID) apply(status);
    EXPECT_EQ(status.code, 0);
  }

 private:
  static nQXMRL100::tEnvironmentID environment(tStatus2& status) { return nQXMRL100::tEnvironmentID(2, "", status); }
  // Clearing after the apply leaves the list empty for the next edit. Otherwise the list applied
  // by leave() would still hold the constructor's add next to the removal or update.
  void apply(tStatus2& status) {
    _runtime->applyChangeList(*_changes, status);
    _changes->clear(status);
  }

  mrltest::tRawSettings _settings;
  iRuntime* _runtime = nullptr;
  nQXMRL100::iRuntimeSpecificationChangeList* _changes = nullptr;
  uint32_t _id = 0;
};

// Held entries, scripts and the device store are shared by the whole process, so the fixture
// empties them before and after a test; the exact counts expected below depend on that.
class HeldState : public ::testing::Test {
 protected:
  void SetUp() override {
    qxmrl_test::reset();
    qxmhwcf_test::clearDevices();
  }
  void TearDown() override {
    // One test turns this global switch off. Setting it here restores it however that test ends,
    // so later tests find their recordings.
    qxpalu_test::setRecording(true);
    qxmrl_test::reset();
    qxmhwcf_test::clearDevices();
  }

  const nQXORB100::tGUID device = guidOf(0x40);
};

// After nothing come two groups: proxy and duplicate hold the device through a driver proxy, while
// the last four hold it through a storage primitive and differ in how that lets go.
enum class tHolder { nothing, proxy, duplicate, runtimeDestroyed, idReleased, entryRemoved, primitiveMoved };

// A device the store removes is forgotten once the last thing that reaches
// it goes (at once when nothing does): its image, marshal version and bound
// proxy; a later use finds a new zero-filled image. A storage primitive stops
// reaching it when its runtime is destroyed, its ID released, its entry
// removed or its settings moved to another device.
TEST_F(HeldState, ADeviceTheStoreRemovedIsForgottenWithItsLastHolder) {
  struct tCase {
    const char* name;
    tHolder holder;
  };
  const tCase kCases[] = {{"nothing", tHolder::nothing},
                          {"a proxy", tHolder::proxy},
                          {"a duplicated proxy", tHolder::duplicate},
                          {"a storage primitive, its runtime destroyed", tHolder::runtimeDestroyed},
                          {"a storage primitive, its ID released", tHolder::idReleased},
                          {"a storage primitive, its entry removed", tHolder::entryRemoved},
                          {"a storage primitive, moved to another device", tHolder::primitiveMoved}};
  for (const tCase& c : kCases) {
    SCOPED_TRACE(c.name);
    qxmhwcf_test::addDevice({device, "Dev1", 11728, true});
    // The seeds differ from what a new entry gives, 7 against a zero byte and marshal version 3
    // against the default, so the final reads can tell an old entry from a new one.
    ASSERT_TRUE(qxmrl_test::seedEEPROM(device, 0x10, {7}));
    qxmrl_test::setRegiMarshalVersion(device, 3);
    std::unique_ptr<nQXMRL120::tDriverProxy> proxy;
    nQXMRL120::iDriverProxy* duplicate = nullptr;
    std::unique_ptr<tStorageRuntime> runtime;
    tStatus2 status;
    if (c.holder == tHolder::proxy || c.holder == tHolder::duplicate) {
      proxy = std::make_unique<nQXMRL120::tDriverProxy>(device, "Dev1");
      // Asking for the bound proxy gives the entry one to drop, so the later count of 0 bound
      // proxies means something in these cases.
      ASSERT_NE(proxy->getBoundDriverProxy(status), nullptr);
    }
    if (c.holder == tHolder::duplicate) {
      duplicate = proxy->duplicate(status);
      proxy.reset();
    }
    const bool primitive = c.holder != tHolder::nothing && c.holder != tHolder::proxy && c.holder != tHolder::duplicate;
    if (primitive) runtime = std::make_unique<tStorageRuntime>(device);
    const qxmrl_test::tHeld before = qxmrl_test::held();
    ASSERT_EQ(before.devices, 1);
    ASSERT_EQ(before.images, 1);

    qxmhwcf_test::removeDevice(device);
    if (c.holder != tHolder::nothing) {
      EXPECT_EQ(qxmrl_test::held().devices, 1) << "forgotten while reachable";
      EXPECT_EQ(qxmrl_test::readEEPROM(device, 0x10, 1), std::vector<uint8_t>{7});
      // Deleting a null duplicate and resetting an empty proxy do nothing, so these two lines can
      // run for every holder and drop only what the case made.
      delete duplicate;
      proxy.reset();
      if (c.holder == tHolder::idReleased) runtime->leave(tStorageRuntime::tLeave::releaseID);
      if (c.holder == tHolder::entryRemoved) runtime->leave(tStorageRuntime::tLeave::removeEntry);
      if (c.holder == tHolder::primitiveMoved) runtime->leave(tStorageRuntime::tLeave::moveToAnotherDevice);
      // Here the runtime itself goes before the counts. In the three cases above it is still
      // alive, so the entry must vanish because the primitive left, not because the runtime did.
      if (c.holder == tHolder::runtimeDestroyed) runtime.reset();
    }
    const qxmrl_test::tHeld after = qxmrl_test::held();
    EXPECT_EQ(after.devices, 0);
    EXPECT_EQ(after.images, 0);
    EXPECT_EQ(after.boundProxies, 0);
    runtime.reset();
    EXPECT_EQ(qxmrl_test::readEEPROM(device, 0x10, 1), std::vector<uint8_t>{0});
    tStatus2 asked;
    nQXMRL100::tFixedSizeControlParameterBlock version(4, asked);
    nQXMRL120::tDriverBroker::controlDriver(device, 0x122BD204, nullptr, &version, asked);
    EXPECT_EQ(version.readU32(asked), qxmrl_test::kRegiDefaultMarshalVersion);
    // The reads above used the device again, so whatever they made is cleared before the next case
    // seeds and counts.
    qxmrl_test::reset();
  }
}

// A device the store never had, or has again, keeps its image when its
// holders go.
TEST_F(HeldState, ADeviceTheStoreHasOrNeverHadIsKept) {
  const nQXORB100::tGUID unknown = guidOf(0x41);
  ASSERT_TRUE(qxmrl_test::seedEEPROM(unknown, 0x10, {5}));
  qxmhwcf_test::addDevice({device, "Dev1", 11728, true});
  ASSERT_TRUE(qxmrl_test::seedEEPROM(device, 0x10, {6}));
  {
    nQXMRL120::tDriverProxy unknownProxy(unknown, "");
    tStorageRuntime unknownRuntime(unknown);
    nQXMRL120::tDriverProxy proxy(device, "Dev1");
    // The device is removed while proxy still reaches it and is back before the scope ends. The
    // last holder therefore goes while the store has the device, and the image with the 6 must
    // stay.
    qxmhwcf_test::removeDevice(device);
    qxmhwcf_test::addDevice({device, "Dev1", 11728, true});
  }
  EXPECT_EQ(qxmrl_test::held().devices, 2);
  EXPECT_EQ(qxmrl_test::readEEPROM(unknown, 0x10, 1), std::vector<uint8_t>{5});
  EXPECT_EQ(qxmrl_test::readEEPROM(device, 0x10, 1), std::vector<uint8_t>{6});
}

// Threads that each add a device to the store, reach it, and remove it (while
// holding it, or after), as a host's sessions do, leave nothing behind.
TEST_F(HeldState, ThreadsThatMakeAndDropTheirOwnDevicesLeaveNothing) {
  constexpr int kThreads = 4;
  constexpr int kRounds = 40;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t] {
      // Gives 0x10, 0x30, 0x50 and 0x70 for the four threads, so no two share a device and each
      // entry depends on its own thread's holders alone.
      const nQXORB100::tGUID own = guidOf(static_cast<uint8_t>(0x10 + 0x20 * t));
      const std::string name = "Dev" + std::to_string(t);
      for (int round = 0; round < kRounds; ++round) {
        qxmhwcf_test::addDevice({own, name, 11728, true});
        {
          nQXMRL120::tDriverProxy proxy(own, name.c_str());
          tStorageRuntime runtime(own);
          EXPECT_TRUE(qxmrl_test::seedEEPROM(own, 0x10, {static_cast<uint8_t>(round)}));
          // Even rounds remove the device under its two holders, so the last of them to go forgets
          // it; odd rounds remove it after both have gone, so the removal does. Each path runs 20
          // times per thread.
          if (round % 2 == 0) qxmhwcf_test::removeDevice(own);
        }
        if (round % 2 == 1) qxmhwcf_test::removeDevice(own);
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(qxmrl_test::held().devices, 0);
  EXPECT_EQ(qxmrl_test::held().images, 0);
  EXPECT_EQ(qxmrl_test::liveObjects().proxies, 0);
}

// Off, nothing is recorded, and the framework answers as it does on.
TEST_F(HeldState, WithRecordingOffNothingIsRecordedAndEverythingStillAnswers) {
  qxmhwcf_test::addDevice({device, "Dev1", 11728, true});
  qxmrl_test::scriptControl(device, 16, qxmrl_test::failureReply(-233905));
  qxpalu_test::setRecording(false);
  tStatus2 status;
  {
    nQXMRL120::tDriverProxy proxy(device, "Dev1");
    // The scripted failure gets a status of its own, so the shared one stays at 0 and its single
    // check after the block covers the other calls.
    tStatus2 scripted;
    EXPECT_EQ(proxy.control(16, nullptr, nullptr, scripted), -233905);
    nQXMRL100::tFixedSizeControlParameterBlock mark(4, status);
    proxy.control(24, nullptr, &mark, status);
    EXPECT_EQ(mark.readI32(status), 1);
    delete proxy.duplicate(status);
    tStorageRuntime runtime(device);
    nQXMRL100::tFixedSizeControlParameterBlock version(4, status);
    nQXMRL120::tDriverBroker::controlDriver(device, 0x122BD204, nullptr, &version, status);
    EXPECT_EQ(version.readU32(status), qxmrl_test::kRegiDefaultMarshalVersion);
  }
  EXPECT_EQ(status.code, 0);
  EXPECT_EQ(qxmrl_test::held().events, 0u);
  EXPECT_EQ(qxmrl_test::held().regiCommands, 0u);

  qxpalu_test::setRecording(true);
  nQXMRL120::tDriverProxy proxy(device, "Dev1");
  proxy.control(4, nullptr, nullptr, status);
  nQXMRL120::tDriverBroker::controlDriver(device, 0x122BD20A, nullptr, nullptr, status);
  // Just the calls made since recording came back: the earlier 16 and 24 are not filled in
  // afterwards.
  EXPECT_EQ(qxmrl_test::proxyCodes(device), std::vector<uint32_t>{4});
  EXPECT_EQ(qxmrl_test::regiCodes(device), std::vector<uint32_t>{0x122BD20A});
}

}  // namespace
