// A simulated PXI-V31A measurement through the real V31x library.
#include <dlfcn.h>

#include <cmath>

#include "frontFixture.h"

namespace fronttest {
namespace {

using EndToEnd = FrontTest;

// The simulated DC-volt values of range 10.0 at 5.5 digits: 5.0 + k * 10 / 10^5.5, k = 0..9.
bool isSimulatedValue(ViReal64 value) {
  const double step = 10.0 / std::pow(10.0, 5.5);
  for (int k = 0; k < 10; ++k) {
    if (std::fabs(value - (5.0 + k * step)) < 1e-9) return true;
  }
  return false;
}

bool v31xLibraryHasItsTable() {
  void* library = dlopen(QX_V31X_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) return false;
  bool found = dlsym(library, "getFunctionPtrs") != nullptr;
  dlclose(library);
  return found;
}

TEST_F(EndToEnd, ASimulatedDcVoltReadGivesTheGeneratorsValues) {
  ASSERT_TRUE(v31xLibraryHasItsTable());
  qxpalu_test::resetLibrarySearchPath();
  ViSession vi = openSimulated("Model:V31A;BoardType:PXI");
  ASSERT_NE(vi, 0u);
  EXPECT_EQ(qxdmmPAL_ConfigureMeasurement(vi, 1, 10.0, 5.5), VI_SUCCESS);
  ViReal64 reading = 0;
  EXPECT_EQ(qxdmmPAL_Read(vi, -1, &reading), VI_SUCCESS);
  EXPECT_TRUE(isSimulatedValue(reading)) << reading;
  ASSERT_EQ(Ivi_SetAttributeViInt32(vi, nullptr, QXDMM_ATTR_SAMPLE_COUNT, 1, 5), VI_SUCCESS);
  ViReal64 values[5];
  ViInt32 points = 0;
  EXPECT_EQ(qxdmmPAL_ReadMultiPoint(vi, -1, 5, values, &points), VI_SUCCESS);
  EXPECT_EQ(points, 5);
  for (ViInt32 i = 0; i < points; ++i) EXPECT_TRUE(isSimulatedValue(values[i])) << values[i];
  EXPECT_EQ(qxdmmPAL_close(vi), VI_SUCCESS);
}

}  // namespace
}  // namespace fronttest
