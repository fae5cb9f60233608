// A simulated V31A session measured through the driver table alone.

#include <gtest/gtest.h>

#include "driverCommon/qxdmmSublibFuncs.h"
#include "driverSession.h"
#include "mainRoad.h"
#include "qxmrl/testing.h"

namespace mainroad {

TEST(MainRoad, SimulatedV31AMeasuresThroughTheTable) {
  qxmrl_test::reset();
  qxtest::tDriverSession session(qxtest::kV31xModels[0].productNumber);
  ASSERT_TRUE(session.ready());
  const ViSession vi = session.vi();
  const qxdmmSublibFuncs* table = getFunctionPtrs();
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->calAdjustLC, nullptr);
  EXPECT_EQ(table->selfTestPrep, nullptr);
  ASSERT_EQ(table->iviInit("Dev", VI_FALSE, VI_FALSE, vi), VI_SUCCESS);
  qxtest::configureMainRoad(*table, vi);
  ASSERT_EQ(table->initiate(vi), VI_SUCCESS);
  qxtest::fetchMainRoad(*table, vi);
  EXPECT_EQ(qxtest::sessionStates(vi), (std::pair<ViInt32, ViInt32>{2, 3}));
  EXPECT_EQ(table->iviClose(vi), VI_SUCCESS);
}

}  // namespace mainroad
