#pragma once
// The calibration records both family drivers read from the EEPROM: count,
// date and temperature of the last self- or external calibration. Each read
// runs inside an EEPROM reservation whose release runs on a status of its
// own, merged afterwards (the first error wins), so a failed read never
// leaves the EEPROM reserved. A missing engine or capability record is
// kMissingObject, recorded through the caller's unit; a null output
// kNullPointer.

#include "qxivi/types.h"
#include "qxmdbg/tStatus2.h"
#include "qxrt/unitStatus.h"

namespace nQXDMM220 {

class tQXGEL;

// Releases the engine's EEPROM on a status of its own and merges the
// release's outcome into `status` (an earlier error stays), so the release
// runs whatever the bracket met.
void releaseEEPROMMerged(tQXGEL& engine, nQXMDBG100::tStatus2& status) noexcept;

// The line a missing engine or record is recorded with, in the caller's
// unit.
inline constexpr int32_t kLineCalibrationRecordNoEngine = 40;

// Calibration type 1 is the external calibration; any other the
// self-calibration.
ViStatus readCalibrationCount(ViSession vi, ViInt32 calibrationType, ViInt32* count,
                              const qxrt::tUnitStatus& setCode) noexcept;
// The date, stored in UTC, as local time.
ViStatus readCalibrationDate(ViSession vi, ViInt32 calibrationType, ViInt32* month, ViInt32* day, ViInt32* year,
                             ViInt32* hour, ViInt32* minute, const qxrt::tUnitStatus& setCode) noexcept;
ViStatus readCalibrationTemperature(ViSession vi, ViInt32 calibrationType, ViReal64* temperature,
                                    const qxrt::tUnitStatus& setCode) noexcept;

}  // namespace nQXDMM220
