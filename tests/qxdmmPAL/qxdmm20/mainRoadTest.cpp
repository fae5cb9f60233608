// A simulated V31A session measured through the driver table alone.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "driverSession.h"
#include "qxdmmAttributes.h"
#include "qxdmmSublibFuncs.h"
#include "qxmrl/testing.h"
#include "qxpalu/testing.h"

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

  ASSERT_EQ(Ivi_SetAttributeViInt32(vi, "", QXDMM_ATTR_FUNCTION, 0, 1), VI_SUCCESS);
  ASSERT_EQ(Ivi_SetAttributeViReal64(vi, "", QXDMM_ATTR_RANGE, 0, 10.0), VI_SUCCESS);
  ASSERT_EQ(Ivi_SetAttributeViInt32(vi, "", QXDMM_ATTR_SAMPLE_COUNT, 0, 5), VI_SUCCESS);
  ASSERT_EQ(table->configureMeasurement(vi, 1, 10.0, 5.5), VI_SUCCESS);
  ASSERT_EQ(table->initiate(vi), VI_SUCCESS);
  std::vector<ViReal64> values(5, -1.0);
  ViInt32 points = 0;
  ASSERT_EQ(table->fetchMultiPoint(vi, -1, 5, values.data(), &points), VI_SUCCESS);
  EXPECT_EQ(points, 5);
  const double step = 10.0 / std::pow(10.0, 5.5);
  for (double v : values) {
    const double k = (v - 5.0) / step;
    EXPECT_NEAR(k, std::round(k), 1e-6) << v;
    EXPECT_GE(std::round(k), 0.0) << v;
    EXPECT_LE(std::round(k), 9.0) << v;
  }
  ViReal64 actualRange = 0.0;
  EXPECT_EQ(Ivi_GetAttributeViReal64(vi, "", QXDMM_ATTR_ACTUAL_AUTO_RANGE_VAL, 0, &actualRange), VI_SUCCESS);
  EXPECT_EQ(actualRange, 10.0);
  ViInt32 fetched = 0;
  EXPECT_EQ(Ivi_GetAttributeViInt32(vi, "", QXDMM_ATTR_SAMPLES_FETCHED_THIS_ACQ, 0, &fetched), VI_SUCCESS);
  EXPECT_EQ(fetched, 5);
  ViInt32 state = -1;
  ViInt32 previous = -1;
  EXPECT_EQ(Ivi_GetAttributeViInt32(vi, "", QXDMM_ATTR_SESSION_STATE, 0, &state), VI_SUCCESS);
  EXPECT_EQ(Ivi_GetAttributeViInt32(vi, "", QXDMM_ATTR_PREVIOUS_SESSION_STATE, 0, &previous), VI_SUCCESS);
  EXPECT_EQ(state, 2);
  EXPECT_EQ(previous, 3);
  EXPECT_EQ(table->iviClose(vi), VI_SUCCESS);
}

}  // namespace mainroad
