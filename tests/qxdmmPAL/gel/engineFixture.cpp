#include "engineFixture.h"

#include "qxdmmAttributes.h"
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
  qxpalu_test::disarm();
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
  engine.reset();
  session = std::make_unique<qxtest::tEngineSession>(product, simulated);
  tStatus2 status;
  engine = std::make_unique<tQXGEL>(session->vi(), status);
}

void EngineTest::create(uint32_t product, bool simulated) {
  open(product, simulated);
  tStatus2 status;
  engine->createDevice(status);
  ASSERT_EQ(status.code, 0) << status.getFile() << ":" << status.getLine();
}

void EngineTest::attachHead() { session->setAddr(QXDMM_ATTR_DATA_TRANSFER_STREAM, &head); }

uint64_t EngineTest::runtimeSerial() const {
  uint64_t serial = 0;
  for (const qxmrl_test::tEvent& e : qxmrl_test::events()) {
    if (e.kind == qxmrl_test::tEventKind::runtimeCreate && e.runtime != 0) serial = e.runtime;
  }
  return serial;
}

}  // namespace geltest
