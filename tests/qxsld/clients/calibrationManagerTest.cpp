// The calibration manager's class as the V31x client finds it by name: this
// program never loads the plug-in, so the name is either missing or given
// to an object that is no calibration manager. The manager's own life in the
// clients is tested against the real class with the calibration service
// (tests/qxdmmPAL/calibration/).
#include <gtest/gtest.h>

#include "clientsFixture.h"
#include "qxcommon/classRegistry.h"
#include "qxorb/codes.h"
#include "qxsld/tV31ADriverClient.h"

namespace clientstest {

// An object that is no calibration manager, put under the manager's name.
class tWrongCalibrationManager final : public virtual nQXORB100::tObject {
  QX_REGISTERED_CLASS(tWrongCalibrationManager)
 public:
  static inline int live = 0;
  tWrongCalibrationManager() noexcept { ++live; }
  ~tWrongCalibrationManager() override { --live; }
};

}  // namespace clientstest

QX_DEFINE_CLASS(clientstest::tWrongCalibrationManager, "test::tWrongCalibrationManager", nQXORB100::tObject)

namespace {

using namespace clientstest;

using CalibrationManager = Clients;

TEST_F(CalibrationManager, AMissingOrWrongClassLeavesNoManager) {
  tBrokerClient<nQXSLD110::tV31ADriverClient> client(kPXIV31A);
  {
    tStatus2 status;
    client->selfTest(status);
    EXPECT_EQ(status.code, nQXORB100::kClassNotFound);
    tStatus2 again;
    EXPECT_EQ(client->getCalibrationManager(again), nullptr);
    EXPECT_EQ(again.code, nQXORB100::kClassNotFound);
  }
  {
    nQXORB100::tClassImplementation wrong(nQXSLD110::tDMMDriverClient::kCalibrationManagerClassName,
                                          &qxcommon::createInstance<tWrongCalibrationManager>,
                                          &qxcommon::deleteInstance, &tWrongCalibrationManager::___classID);
    tStatus2 status;
    EXPECT_EQ(client->getCalibrationManager(status), nullptr);
    EXPECT_EQ(status.code, nQXORB100::kWrongClass);
    EXPECT_EQ(tWrongCalibrationManager::live, 0);
  }
}

}  // namespace
