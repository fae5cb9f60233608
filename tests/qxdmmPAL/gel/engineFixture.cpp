#include "engineFixture.h"

#include "driverCommon/qxdmmAttributes.h"
#include "qxmhwcf/testing.h"
#include "qxmrl/testing.h"
#include "qxmru/testing.h"
#include "qxorb/testing.h"
#include "qxpalu/testing.h"
#include "testSeam.h"

namespace geltest {

void EngineTest::SetUp() {
  qxmrl_test::reset();
  qxmhwcf_test::clearDevices();
  qxmru_test::reset();
  qxpalu_test::clearSyncRecords();
  qxpalu_test::hideNamedEvents(false);
  resetSeam();
  share = std::make_unique<qxtest::tShareTree>(qxtest::committedShareTree().c_str());
}

void EngineTest::TearDown() {
  // An allocation failure that a test left armed must not strike during the teardown.
  qxpalu_test::disarm();
  // The engine goes before the session whose handle it was built on, and both go before the counts
  // below, which would otherwise include their objects.
  engine.reset();
  session.reset();
  share.reset();
  const qxmrl_test::tLiveObjects live = qxmrl_test::liveObjects();
  EXPECT_EQ(live.runtimes, 0);
  EXPECT_EQ(live.changeLists, 0);
  EXPECT_EQ(live.proxies, 0);
  EXPECT_EQ(qxmru_test::liveSpecifiers(), 0);
  qxmrl_test::reset();
  qxmhwcf_test::clearDevices();
  qxmru_test::reset();
}

void EngineTest::open(uint32_t product, bool simulated) {
  // Assigning the new session destroys the old one, so the old engine is dropped first.
  engine.reset();
  session = std::make_unique<qxtest::tEngineSession>(product, simulated);
  tStatus2 status;
  engine = std::make_unique<tInspectableEngine>(session->vi(), status);
}

void EngineTest::create(uint32_t product, bool simulated) {
  open(product, simulated);
  // Without this the search below could pick up a runtime recorded before createDevice.
  qxmrl_test::clearEvents();
  tStatus2 status;
  engine->createDevice(status);
  // A failure here leaves only this function: the calling test goes on, and _runtime keeps its
  // former value.
  ASSERT_EQ(status.code, 0) << status.getFile() << ":" << status.getLine();
  for (const qxmrl_test::tEvent& e : qxmrl_test::events()) {
    if (e.kind == qxmrl_test::tEventKind::runtimeCreate && e.runtime != 0) {
      _runtime = e.runtime;
      break;
    }
  }
}

void EngineTest::attachHead() { session->setAddr(QXDMM_ATTR_DATA_TRANSFER_STREAM, &head); }

std::vector<std::string> EngineTest::steps() const {
  using qxmrl_test::tEventKind;
  std::vector<std::string> result;
  for (const qxmrl_test::tEvent& e : qxmrl_test::events()) {
    // The EEPROM controllers' private runtimes are not the engine's.
    if (e.runtime != _runtime) continue;
    std::string step;
    switch (e.kind) {
      case tEventKind::reserve:
        step = "reserve";
        break;
      case tEventKind::unreserve:
        step = "unreserve";
        break;
      case tEventKind::recover:
        step = "recover";
        break;
      case tEventKind::applyChangeList:
        step = "apply";
        break;
      case tEventKind::primitiveControl:
        // Code 1 on a supervisor with the role AI gives "op1 AI", and "op1 AI !" if the operation
        // returned a negative result.
        step = "op" + std::to_string(e.code) + " " + qxmrl_test::supervisorRole(e.supervisor);
        if (e.result < 0) step += " !";
        break;
      default:
        // This continues the loop over the events, so an event of another kind adds no empty step.
        continue;
    }
    result.push_back(step);
  }
  return result;
}



}  // namespace geltest
