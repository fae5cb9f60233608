#pragma once
// The simulated main road through a driver table, for the tests that run it
// on the linked objects and on the loaded library: DC volts on the 10 V
// range, five samples at 5.5 digits.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "driverCommon/qxdmmAttributes.h"
#include "driverCommon/qxdmmSublibFuncs.h"
#include "qxivi/engine.h"

namespace qxtest {

// FUNCTION 1, RANGE 10, SAMPLE_COUNT 5, then slot 2.
inline void configureMainRoad(const qxdmmSublibFuncs& table, ViSession vi) {
  ASSERT_EQ(Ivi_SetAttributeViInt32(vi, "", QXDMM_ATTR_FUNCTION, 0, 1), VI_SUCCESS);
  ASSERT_EQ(Ivi_SetAttributeViReal64(vi, "", QXDMM_ATTR_RANGE, 0, 10.0), VI_SUCCESS);
  ASSERT_EQ(Ivi_SetAttributeViInt32(vi, "", QXDMM_ATTR_SAMPLE_COUNT, 0, 5), VI_SUCCESS);
  ASSERT_EQ(table.configureMeasurement(vi, 1, 10.0, 5.5), VI_SUCCESS);
}

// Slot 3 (-1, 5 points) after the initiate: five values on the generator's
// grid 5.0 + k * 10 / 10^5.5 (k 0 to 9), the range that measured and the
// points fetched.
inline void fetchMainRoad(const qxdmmSublibFuncs& table, ViSession vi) {
  std::vector<ViReal64> values(5, -1.0);
  ViInt32 points = 0;
  ASSERT_EQ(table.fetchMultiPoint(vi, -1, 5, values.data(), &points), VI_SUCCESS);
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
}

// The session state and the previous one.
inline std::pair<ViInt32, ViInt32> sessionStates(ViSession vi) {
  ViInt32 state = -1;
  ViInt32 previous = -1;
  EXPECT_EQ(Ivi_GetAttributeViInt32(vi, "", QXDMM_ATTR_SESSION_STATE, 0, &state), VI_SUCCESS);
  EXPECT_EQ(Ivi_GetAttributeViInt32(vi, "", QXDMM_ATTR_PREVIOUS_SESSION_STATE, 0, &previous), VI_SUCCESS);
  return {state, previous};
}

}  // namespace qxtest
