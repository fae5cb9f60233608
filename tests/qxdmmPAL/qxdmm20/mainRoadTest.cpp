// A simulated V31A session measured through the driver table alone.

#include <gtest/gtest.h>

#include "driverCommon/qxdmmSublibFuncs.h"
#include "driverSession.h"
#include "mainRoad.h"
#include "qxivi/engine.h"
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

// A second read of an unchanged simulated session takes the verified road:
// the runtime is neither given back nor reserved again, the same pipeline
// head is reset and restarted, and it delivers fresh points.
TEST(MainRoad, ASecondReadOfAnUnchangedSimulatedSessionIsVerified) {
  qxmrl_test::reset();
  qxtest::tDriverSession session(qxtest::kV31xModels[0].productNumber);
  ASSERT_TRUE(session.ready());
  const ViSession vi = session.vi();
  const qxdmmSublibFuncs* table = getFunctionPtrs();
  ASSERT_EQ(table->iviInit("Dev", VI_FALSE, VI_FALSE, vi), VI_SUCCESS);
  qxtest::configureMainRoad(*table, vi);
  ASSERT_EQ(table->initiate(vi), VI_SUCCESS);
  qxtest::fetchMainRoad(*table, vi);
  ViAddr first = nullptr;
  ASSERT_EQ(Ivi_GetAttributeViAddr(vi, "", QXDMM_ATTR_DATA_TRANSFER_STREAM, 0, &first), VI_SUCCESS);
  qxmrl_test::clearEvents();
  ASSERT_EQ(table->initiate(vi), VI_SUCCESS);
  for (const qxmrl_test::tEvent& e : qxmrl_test::events()) {
    EXPECT_EQ(e.kind, qxmrl_test::tEventKind::primitiveControl) << "the runtime is not rebuilt";
  }
  ViAddr second = nullptr;
  ASSERT_EQ(Ivi_GetAttributeViAddr(vi, "", QXDMM_ATTR_DATA_TRANSFER_STREAM, 0, &second), VI_SUCCESS);
  EXPECT_EQ(second, first);
  qxtest::fetchMainRoad(*table, vi);
  EXPECT_EQ(table->iviClose(vi), VI_SUCCESS);
}

}  // namespace mainroad
