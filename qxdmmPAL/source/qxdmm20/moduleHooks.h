#pragma once
// The library's step of the package events (its package hook runs it when
// the library loads and unloads) and the analog self-test routines it sets up.

#include <cstdint>

#include "qxdmm20/calibrationServices.h"

// Event 0 fills the analog self-test table; every event answers 0.
int32_t initAnalogSelfTestTable(int32_t event) noexcept;

namespace nQXDMM220 {

// The routine of QXDMM_ATTR_SELFTEST_INDEX; null outside 0 to 3, and before
// the table was filled.
tAnalogSelfTest analogSelfTestRoutine(ViInt32 index) noexcept;

}  // namespace nQXDMM220
