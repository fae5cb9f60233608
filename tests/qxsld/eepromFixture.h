/*
 * Gives a test at most one EEPROM controller at a time, created by product number and initialized
 * on a device GUID. Making another controller releases the earlier one first, and the teardown
 * releases the last, so a test may make several in turn without freeing them itself. The simulated
 * framework is reset on both sides of a test, and the teardown checks for leaked runtimes and
 * change lists before the second reset. The primitive operations a controller sent are read back
 * from the framework's event log.
 */
#pragma once
// An EEPROM controller made by the factory and initialized on a simulated
// device of the framework, destroyed with the fixture.

#include <gtest/gtest.h>

#include "qxsld/tEEPROMController.h"
#include "qxsld/tEEPROMControllerFactory.h"
#include "qxdmmcaps/lookups.h"
#include "qxmrl/testing.h"
#include "qxpalu/testing.h"
#include "qxsldTestSupport.h"

namespace qxsldtest {

class EEPROMFixture : public ::testing::Test {
 protected:
  void SetUp() override { resetFramework(); }
  void TearDown() override {
    // Disarming comes first, so that an allocation failure left armed by the test cannot strike
    // during the release.
    qxpalu_test::disarm();
    release();
    // The counts mean something only between the release and the reset: earlier the controller may
    // still hold objects, later the simulated state is wiped.
    EXPECT_EQ(qxmrl_test::liveObjects().runtimes, 0);
    EXPECT_EQ(qxmrl_test::liveObjects().changeLists, 0);
    resetFramework();
  }

  // Creates and initializes the controller of `product` on `device`.
  nQXSLD110::tEEPROMController* make(uint32_t product, int32_t simulated, nQXMDBG100::tStatus2& status,
                                     const nQXORB100::tGUID& device = guidOf(0x10)) {
    release();
    controller = nQXSLD110::tEEPROMControllerFactory::createController(product, status);
    // The status of the creation is handed on to initialize unchanged, so one status reports both
    // steps.
    if (controller != nullptr) controller->initialize(device, nQXDMMCAPS000::findDMMCaps(product), simulated, status);
    return controller;
  }
  nQXSLD110::tEEPROMController* make(uint32_t product, int32_t simulated = 1) {
    nQXMDBG100::tStatus2 status;
    make(product, simulated, status);
    EXPECT_EQ(status.code, 0);
    return controller;
  }
  void release() {
    nQXMDBG100::tStatus2 status;
    // Before the first make() the pointer is null, so the factory has to accept null and return
    // null for it.
    controller = nQXSLD110::tEEPROMControllerFactory::destroyController(controller, status);
    EXPECT_EQ(controller, nullptr);
  }

  // The primitive operations sent, in order.
  static std::vector<uint32_t> operations() {
    std::vector<uint32_t> ops;
    for (const qxmrl_test::tEvent& e : qxmrl_test::events()) {
      if (e.kind == qxmrl_test::tEventKind::primitiveControl) ops.push_back(e.code);
    }
    return ops;
  }

  nQXSLD110::tEEPROMController* controller = nullptr;
};

inline constexpr uint32_t kPXIV31A = 0x2DD0;
inline constexpr uint32_t kPXIV31B = 0x710A;
inline constexpr uint32_t kPXIV31C = 0x70D6;
inline constexpr uint32_t kPXIV22A = 0x7357;
inline constexpr uint32_t kUSBV22A = 0x7334;

}  // namespace qxsldtest
