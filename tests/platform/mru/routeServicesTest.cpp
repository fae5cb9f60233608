// Route and terminal-operation specifiers and the facade of the route
// services.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qxmrl/changeList.h"
#include "qxmrl/codes.h"
#include "qxmrl/runtime.h"
#include "qxmrl/testing.h"
#include "qxmru/codes.h"
#include "qxmru/iMRUFacade.h"
#include "qxmru/routing.h"
#include "qxmru/testing.h"
#include "qxpalu/testing.h"

namespace {

using nQXMDBG100::tStatus2;
using qxmru_test::tPhase;
using qxmru_test::tSpecifierKind;

// Puts b in the first byte and leaves the other 15 zero, so different arguments give different
// GUIDs.
nQXORB100::tGUID device(uint8_t b) {
  uint8_t bytes[16] = {};
  bytes[0] = b;
  return nQXORB100::tGUID(bytes);
}

// A manager that forwards to a runtime and its change list of the driver
// framework, as a device engine does, and counts the calls per slot.
class tForwardingManager final : public nQXMRU220::iPrimitiveSettingsManager {
 public:
  // The manager owns the runtime and the change list and destroys both. A specifier initialized
  // with it keeps using it, so the manager has to outlive the specifier's release.
  tForwardingManager() {
    tStatus2 status;
    runtime = nQXMRL110::tRuntimeFactory::createRuntime(status);
    changes = nQXMRL100::tRuntimeSpecificationChangeListFactory::createChangeList(status);
  }
  ~tForwardingManager() override {
    tStatus2 status;
    nQXMRL110::tRuntimeFactory::destroyRuntime(runtime, status);
    nQXMRL100::tRuntimeSpecificationChangeListFactory::destroyChangeList(changes, status);
  }
  void* managerQuery(tStatus2&) override { return nullptr; }
  void managerNameQuery(nQXORB100::tWString& name, tStatus2&) override { name.clear(); }
  // IDs come straight from the runtime, while the add, remove and update calls below go to the
  // change list and reach the runtime with the next apply.
  uint32_t allocateRuntimePrimitiveID(tStatus2& status) override {
    calls.push_back("allocate");
    return runtime->allocateRuntimePrimitiveID(status);
  }
  void releaseRuntimePrimitiveID(uint32_t id, tStatus2& status) override {
    calls.push_back("release");
    runtime->releaseRuntimePrimitiveID(id, status);
  }
  void addPrimitiveSettings(const nQXMRL100::iPrimitiveSettings& settings, const char* supervisor,
                            const nQXMRL100::tEnvironmentID& environment, tStatus2& status) override {
    calls.push_back("add");
    changes->addPrimitiveSettings(settings, supervisor, environment, status);
  }
  void removePrimitiveSettings(const nQXMRL100::iPrimitiveSettings& settings, tStatus2& status) override {
    calls.push_back("remove");
    changes->removePrimitiveSettings(settings, status);
  }
  void updatePrimitiveSettings(const nQXMRL100::iPrimitiveSettings& settings,
                               const nQXMRL100::tEnvironmentID& environment, uint32_t flag,
                               tStatus2& status) override {
    calls.push_back("update");
    changes->updatePrimitiveSettings(settings, environment, flag, status);
  }
  // Clearing after the apply keeps old entries from being applied again. It also lets a test count
  // just the entries made since the last apply.
  void apply(tStatus2& status) {
    runtime->applyChangeList(*changes, status);
    changes->clear(status);
  }

  nQXMRL110::iRuntime* runtime = nullptr;
  nQXMRL100::iRuntimeSpecificationChangeList* changes = nullptr;
  // One word per forwarded call, in call order, so a test can compare the whole sequence at once.
  std::vector<std::string> calls;
};

class RouteServices : public ::testing::Test {
 protected:
  void SetUp() override {
    qxmru_test::reset();
    qxmrl_test::reset();
  }
  void TearDown() override {
    qxpalu_test::disarm();
    // Specifiers local to a test body are gone by now; one made with new must have been deleted by
    // the test.
    EXPECT_EQ(qxmru_test::liveSpecifiers(), 0);
    qxmru_test::reset();
  }

  // The measurement-complete route the facade tests connect.
  nQXMRU220::iMRUFacade* facade = nQXMRU220::iMRUFacade::getSingleton();
  nQXDMXS100::tCaseInsensitiveWString source;
  nQXDMXS100::tCaseInsensitiveWString destination;
  // The lengths are given without the closing zero: 24 and 10 characters. The result is false if
  // either assign fails, so tests assert it before they use the names.
  bool terminalsNamed() {
    return source.assign(L"/Dev1/Voltmeter Complete", 24) && destination.assign(L"/Dev1/PFI1", 10);
  }
};

TEST_F(RouteServices, SpecifiersKeepWhatTheyAreGivenAndCountCompiles) {
  tForwardingManager manager;
  tStatus2 status;
  {
    // The inner block destroys both specifiers before the records are read, which is why the
    // records show them as no longer live.
    nQXMRU220::tRouteSpecifier route;
    nQXMRU230::tTerminalOperationSpecifier terminal;
    route.initialize(manager, status);
    route.setDefaultDevice(device(7), status);
    route.setSource(L"PFI0", 4, status);
    route.setDestination(L"Scanner Advanced", 16, status);
    route.setSignalModifiers(nQXMRU220::tRouteSpecifier::kInvertSignal, status);
    route.compile(status);
    // A second compile without a change in between is still counted, giving compiles == 2 below.
    route.compile(status);
    terminal.initialize(manager, status);
    terminal.setTerminal(L"ExternalVMC", 11, status);
    terminal.setWhatToDo(1, status);
    terminal.compile(status);
    EXPECT_EQ(status.code, 0);
    EXPECT_FALSE(route.expectsCommitControlOperation());
    EXPECT_FALSE(terminal.expectsUncommitControlOperation());
    // With no operation scripted, the primitive ID is 0xFFFFFFFF, the value that stands for no
    // primitive.
    EXPECT_EQ(route.getCommitControlOperation().primitiveID, 0xFFFFFFFFu);
    route.release(status);
    terminal.release(status);
  }
  EXPECT_TRUE(manager.calls.empty()) << "outside manager mode nothing is deployed";
  const auto records = qxmru_test::specifiers();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].kind, tSpecifierKind::route);
  EXPECT_FALSE(records[0].live);
  EXPECT_TRUE(records[0].initialized);
  EXPECT_EQ(records[0].device, device(7));
  EXPECT_EQ(records[0].source, L"PFI0");
  EXPECT_EQ(records[0].destination, L"Scanner Advanced");
  // The value 2 is kInvertSignal as it was passed to setSignalModifiers.
  EXPECT_EQ(records[0].modifiers, 2u);
  EXPECT_EQ(records[0].compiles, 2u);
  EXPECT_TRUE(records[0].released);
  EXPECT_EQ(records[1].kind, tSpecifierKind::terminalOperation);
  EXPECT_EQ(records[1].terminal, L"ExternalVMC");
  EXPECT_EQ(records[1].whatToDo, 1u);
  EXPECT_EQ(records[1].compiles, 1u);
}

TEST_F(RouteServices, ScriptedOperationsAndInjectedFailuresHitTheirKind) {
  tForwardingManager manager;
  // Scripts are kept per kind and phase. The route stays without an operation, while the terminal
  // operation answers 7 for commit and 8 for uncommit, both on primitive 41.
  qxmru_test::scriptControlOperation(tSpecifierKind::terminalOperation, tPhase::commit, 41, 7);
  qxmru_test::scriptControlOperation(tSpecifierKind::terminalOperation, tPhase::uncommit, 41, 8);
  nQXMRU220::tRouteSpecifier route;
  nQXMRU230::tTerminalOperationSpecifier terminal;
  EXPECT_FALSE(route.expectsCommitControlOperation());
  ASSERT_TRUE(terminal.expectsCommitControlOperation());
  ASSERT_TRUE(terminal.expectsUncommitControlOperation());
  EXPECT_EQ(terminal.getCommitControlOperation().primitiveID, 41u);
  EXPECT_EQ(terminal.getCommitControlOperation().operation, 7u);
  EXPECT_EQ(terminal.getUncommitControlOperation().operation, 8u);

  tStatus2 status;
  // Compiling before initialize is an error of its own, reported before any injected failure is
  // set up.
  route.compile(status);
  EXPECT_EQ(status.code, nQXMRU230::kNotInitialized);
  qxmru_test::failInitialize(tSpecifierKind::route, -11);
  // The two failures wait for different kinds and calls. The route's initialize takes the first
  // one; the terminal initializes normally and then meets the second in compile.
  qxmru_test::failCompile(tSpecifierKind::terminalOperation, -12);
  tStatus2 first;
  route.initialize(manager, first);
  EXPECT_EQ(first.code, -11);
  tStatus2 second;
  terminal.initialize(manager, second);
  terminal.compile(second);
  EXPECT_EQ(second.code, -12);
  tStatus2 third;
  // The route has to be initialized again because its first attempt failed. The terminal needs no
  // second initialize, since just its compile failed.
  route.initialize(manager, third);
  route.compile(third);
  terminal.compile(third);
  EXPECT_EQ(third.code, 0) << "each failure was used up";
  // The variable first still holds -11, so the setter does nothing and the source stays empty.
  route.setSource(L"x", 1, first);
  EXPECT_STREQ(route.getSource(), L"") << "nothing on an error status";
}

TEST_F(RouteServices, ManagerModeAllocatesAddsUpdatesAndReleasesThroughTheManager) {
  // Outside this mode compile leaves the manager alone. With it on, compile deploys the settings
  // through the manager's calls.
  qxmru_test::setManagerMode(true);
  // kOwnPrimitiveID stands in for an ID not known yet. The getter later replaces it with the ID
  // the route got from the manager.
  qxmru_test::scriptControlOperation(tSpecifierKind::route, tPhase::commit, qxmru_test::kOwnPrimitiveID, 1);
  tForwardingManager manager;
  tStatus2 status;
  // Made with new so that the test can read its state after release and then end its life before
  // the manager goes.
  auto* route = new nQXMRU220::tRouteSpecifier();
  route->initialize(manager, status);
  route->setDefaultDevice(device(9), status);
  // The first compile allocates an ID and adds the settings. The second finds the ID in place and
  // sends an update instead.
  route->compile(status);
  // Applied between the compiles so that the primitive is in the runtime before the update for it
  // is queued.
  manager.apply(status);
  route->compile(status);
  manager.apply(status);
  ASSERT_EQ(status.code, 0);
  const uint32_t id = qxmru_test::specifiers()[0].primitiveID;
  ASSERT_NE(id, 0xFFFFFFFFu);
  EXPECT_EQ(route->getCommitControlOperation().primitiveID, id);
  std::optional<qxmrl_test::tDeployedSettings> deployed = qxmrl_test::deployedSettings(id);
  ASSERT_TRUE(deployed.has_value());
  EXPECT_EQ(deployed->kind, qxmrl_test::tSettingsKind::route);
  EXPECT_EQ(deployed->deviceGUID, device(9));
  // Giving the ID back takes the primitive out of the runtime at once; the
  // removal waits in the change list.
  route->release(status);
  EXPECT_EQ(status.code, 0);
  EXPECT_FALSE(qxmrl_test::deployedSettings(id).has_value());
  // The add and the update were applied and cleared earlier, so the one entry left is the removal.
  EXPECT_EQ(manager.changes->getEntryCount(), 1u);
  // On release the settings are removed before the ID is given back, while the ID still belongs to
  // the route.
  EXPECT_EQ(manager.calls, (std::vector<std::string>{"allocate", "add", "update", "remove", "release"}));
  EXPECT_EQ(qxmrl_test::liveObjects().allocatedIDs, 0);
  delete route;
}

TEST_F(RouteServices, TheFacadeRecordsConnectsAndDisconnects) {
  ASSERT_NE(facade, nullptr);
  EXPECT_EQ(nQXMRU220::iMRUFacade::getSingleton(), facade);
  ASSERT_TRUE(terminalsNamed());
  tStatus2 status;
  facade->connect(source, destination, 2, status);
  facade->disconnect(source, destination, status);
  tStatus2 failed;
  // A connect that starts on an error status is skipped and leaves no record, so two calls remain
  // out of three.
  failed.setCode(-1, "test", "test", 1);
  facade->connect(source, destination, 0, failed);
  const auto calls = qxmru_test::facadeCalls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_TRUE(calls[0].connect);
  EXPECT_EQ(calls[0].source, L"/Dev1/Voltmeter Complete");
  EXPECT_EQ(calls[0].destination, L"/Dev1/PFI1");
  EXPECT_EQ(calls[0].modifiers, 2u);
  EXPECT_FALSE(calls[1].connect);
  // The sequence numbers show the order of the calls, here the connect before the disconnect.
  EXPECT_LT(calls[0].sequence, calls[1].sequence);
}

// A host records nothing: a destroyed specifier leaves no record (a live one
// is still listed), the facade keeps no calls, and an injected failure still
// reaches its call.
TEST_F(RouteServices, WithRecordingOffNothingOfGoneSpecifiersOrFacadeCallsIsKept) {
  qxpalu_test::setRecording(false);
  tForwardingManager manager;
  tStatus2 status;
  // Stays alive while the snapshot is taken. The route in the block below is gone by then, so the
  // snapshot holds a single record, and it is live.
  auto* kept = new nQXMRU220::tRouteSpecifier;
  {
    nQXMRU220::tRouteSpecifier route;
    route.initialize(manager, status);
    route.compile(status);
    route.release(status);
  }
  const auto records = qxmru_test::specifiers();
  // The live count works without recording, so leaks are still noticed.
  EXPECT_EQ(qxmru_test::liveSpecifiers(), 1);
  delete kept;
  ASSERT_TRUE(terminalsNamed());
  qxmru_test::failConnect(-89100);
  // The refused connect has a status of its own. Sharing one would make the disconnect start on an
  // error and be skipped.
  tStatus2 refused;
  facade->connect(source, destination, 0, refused);
  facade->disconnect(source, destination, status);
  // Both lists are copied while recording is still off, and recording is turned on again before
  // the checks.
  const auto afterwards = qxmru_test::specifiers();
  const auto calls = qxmru_test::facadeCalls();
  qxpalu_test::setRecording(true);
  EXPECT_EQ(status.code, 0);
  EXPECT_EQ(refused.code, -89100);
  EXPECT_TRUE(calls.empty());
  EXPECT_TRUE(afterwards.empty());
  ASSERT_EQ(records.size(), 1u);
  EXPECT_TRUE(records[0].live);
}

// An injected connect failure is recorded after the call; it is used up.
TEST_F(RouteServices, AnInjectedConnectFailureReachesTheStatusOnce) {
  ASSERT_TRUE(terminalsNamed());
  qxmru_test::failConnect(-89100);
  tStatus2 first;
  // The failure is set inside the call, unlike an error already present on entry, so this connect
  // is recorded too and the count below is 2.
  facade->connect(source, destination, 0, first);
  EXPECT_EQ(first.code, -89100);
  tStatus2 second;
  facade->connect(source, destination, 0, second);
  EXPECT_EQ(second.code, 0);
  EXPECT_EQ(qxmru_test::facadeCalls().size(), 2u);
}

}  // namespace
