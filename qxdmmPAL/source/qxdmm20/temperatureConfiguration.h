#pragma once
// The configuration the device's internal temperature is measured with:
// three texts, fifteen 32-bit integers and five doubles, and the input
// resistance and waveform over-range check that the function's write
// changes, written back after it. Both the driver's temperature query and
// self-calibration measure with it.

#include "driverCommon/tIVIRestoreState.h"
#include "driverCommon/temporaryConfiguration.h"
#include "qxivi/types.h"
#include "qxmdbg/tStatus2.h"

namespace nQXDMM220 {

// applyTemporaryConfiguration with this configuration (all saved before any
// is set; when a save fails nothing is set).
void applyTemperatureConfiguration(ViSession vi, tIVIRestoreState& saved, nQXMDBG100::tStatus2& status) noexcept;

}  // namespace nQXDMM220
