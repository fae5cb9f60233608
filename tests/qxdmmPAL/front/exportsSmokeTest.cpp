// A simulated PXI-V31A session through the real V31x library, configured and
// measured through the configuration and attribute exports.
#include <cmath>

#include "frontFixture.h"

namespace fronttest {
namespace {

using ExportsSmoke = FrontTest;

// The simulated DC-volt values of range 10.0 at 5.5 digits lie in [5, 5 + 10 * 10 / 10^5.5).
bool isSmokeValue(ViReal64 value) { return value >= 5.0 && value < 5.0 + 100.0 / std::pow(10.0, 5.5); }

TEST_F(ExportsSmoke, ConfigureMultiPointAndMeasureOnTheSimulatedDevice) {
  qxpalu_test::resetLibrarySearchPath();
  ViSession vi = openSimulated("Model:V31A;BoardType:PXI");
  ASSERT_NE(vi, 0u);
  EXPECT_EQ(qxdmmPAL_ConfigureMeasurement(vi, 1, 10.0, 5.5), VI_SUCCESS);
  EXPECT_EQ(qxdmmPAL_ConfigurePowerLineFrequency(vi, 50.0), VI_SUCCESS);
  // The 5 and the 0.01 come back below as sample count and sample interval, which shows that this
  // export stores its arguments as attributes.
  EXPECT_EQ(qxdmmPAL_ConfigureMultiPoint(vi, 1, 5, 10, 0.01), VI_SUCCESS);
  ViInt32 count = 0;
  EXPECT_EQ(qxdmmPAL_GetAttributeViInt32(vi, nullptr, QXDMM_ATTR_SAMPLE_COUNT, &count), VI_SUCCESS);
  EXPECT_EQ(count, 5);
  ViReal64 interval = 0;
  EXPECT_EQ(qxdmmPAL_GetAttributeViReal64(vi, nullptr, QXDMM_ATTR_SAMPLE_INTERVAL, &interval), VI_SUCCESS);
  EXPECT_DOUBLE_EQ(interval, 0.01);

  // The array has exactly the five elements announced to the measuring call, matching the sample
  // count configured above.
  ViReal64 values[5];
  ViInt32 points = 0;
  EXPECT_EQ(qxdmmPAL_MeasureMultiPoint(vi, 1, -1, 5, values, &points), VI_SUCCESS);
  EXPECT_EQ(points, 5);
  for (ViInt32 i = 0; i < points; ++i) EXPECT_TRUE(isSmokeValue(values[i])) << values[i];

  // The sample count goes back to 1 before the export that returns a single reading. Range and
  // digits stay as configured at the start, so the same bounds of 5 to about 5.000316 apply.
  EXPECT_EQ(qxdmmPAL_ConfigureMultiPoint(vi, 1, 1, 10, 0.01), VI_SUCCESS);
  ViReal64 reading = 0;
  EXPECT_EQ(qxdmmPAL_Measure(vi, 1, 2000, &reading), VI_SUCCESS);
  EXPECT_TRUE(isSmokeValue(reading)) << reading;
  ViReal64 digits = 0;
  EXPECT_EQ(qxdmmPAL_GetDigitsOfPrecision(vi, &digits), VI_SUCCESS);
  // An exact comparison works because 5.5 has an exact binary form. It also shows that the
  // multi-point calls left the configured digits alone.
  EXPECT_EQ(digits, 5.5);
  ViBoolean valid = VI_FALSE;
  EXPECT_EQ(qxdmmPAL_IsAttributeValid(vi, nullptr, QXDMM_ATTR_LATENCY, &valid), VI_SUCCESS);
  EXPECT_EQ(valid, VI_TRUE);
  EXPECT_EQ(qxdmmPAL_close(vi), VI_SUCCESS);
}

}  // namespace
}  // namespace fronttest
