#pragma once
// Helpers of the V31x self-test and calibration code.

#include <cstdint>

#include "driverCommon/calibrationRecordAccess.h"
#include "qxivi/types.h"
#include "qxmdbg/tStatus2.h"

namespace nQXDMMCAPS000 {
struct tDMMCaps;
}

namespace nQXDMM220 {

class tQXGEL;

// The message id of a self-test path code; 3051 for a code without a row.
void getSelfTestPathMessageId(int32_t path, int32_t& messageId) noexcept;

// Aborts the session's acquisition, then has the engine reload the device
// program's calibration coefficients.
void abortAndReloadCalCoeffs(ViSession vi, tQXGEL* engine, nQXMDBG100::tStatus2& status) noexcept;

// The EEPROM address of a calibration field in a reserved engine: `area` and
// `field` are positions of the record's EEPROM layout
// (nQXDMMCAPS000::layoutPosition), i, j, k the field's selectors.
uint16_t calibrationFieldAddress(tQXGEL& engine, const nQXDMMCAPS000::tDMMCaps& caps, uint32_t area, uint32_t field,
                                 uint32_t i, uint32_t j, uint32_t k, nQXMDBG100::tStatus2& status) noexcept;

// The address QXDMM_ATTR_DEPENDENCY_TRACKER holds; nothing writes one, so
// null unless a caller set it.
void* getDependencyTrackerPtr(ViSession vi) noexcept;

}  // namespace nQXDMM220
