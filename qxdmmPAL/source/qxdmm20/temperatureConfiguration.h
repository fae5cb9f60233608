#pragma once
// The configuration the device's internal temperature is measured with:
// three texts, fifteen 32-bit integers and five doubles. Both the driver's
// temperature query and self-calibration measure with it.

#include "driverCommon/tIVIRestoreState.h"
#include "qxivi/types.h"
#include "qxmdbg/tStatus2.h"

namespace nQXDMM220 {

// Saves every attribute of the configuration into `saved`, then sets each
// (option flags 4). All are saved before any is set: a save refused after
// some sets would leave attributes those sets change unsaved. When a save
// fails nothing is set.
void applyTemperatureConfiguration(ViSession vi, tIVIRestoreState& saved, nQXMDBG100::tStatus2& status) noexcept;

}  // namespace nQXDMM220
