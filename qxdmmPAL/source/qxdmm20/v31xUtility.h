#pragma once
// Helpers of the V31x self-test and calibration code.

#include <cstdint>

#include "qxivi/types.h"
#include "qxmdbg/tStatus2.h"

namespace nQXDMM220 {

class tQXGEL;

// The message id of a self-test path code; 3051 for a code without a row.
void getSelfTestPathMessageId(int32_t path, int32_t& messageId) noexcept;

// Aborts the session's acquisition, then has the engine reload the device
// program's calibration coefficients.
void abortAndReloadCalCoeffs(ViSession vi, tQXGEL* engine, nQXMDBG100::tStatus2& status) noexcept;

// The address QXDMM_ATTR_DEPENDENCY_TRACKER holds; nothing writes one, so
// null unless a caller set it.
void* getDependencyTrackerPtr(ViSession vi) noexcept;

}  // namespace nQXDMM220
