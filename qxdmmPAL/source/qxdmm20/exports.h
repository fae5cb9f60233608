#pragma once
// The V31x library's exports beside its driver table. Each takes the IVI
// session first (as an unsigned 32-bit handle), except the guard-module
// control, and returns the status code. Null arrays and out pointers give
// 0xBFFA000F.

#include <cstdint>

#include "qxivi/types.h"
#include "qxmdbg/tStatus2.h"
#include "qxorb/tGUID.h"

namespace qxerr {
class Status;
}

#define QXDMM20_EXPORT __attribute__((visibility("default")))

extern "C" {
// Sends a control byte (0, 2, 3, 7 or 8) to the guard module named by the
// resource.
QXDMM20_EXPORT ViStatus qxdmm20_G50AControl(ViConstString resourceName, ViInt32 value);
// QXDMM_ATTR_ERROR_SLE.
QXDMM20_EXPORT ViStatus qxDMM_GetErrorSLE(ViUInt32 vi, ViInt32* value);
// The by-products of an inductance or capacitance measurement; stops at the
// first read that does not answer 0.
QXDMM20_EXPORT ViStatus qxDMM_GetLCStuff(ViUInt32 vi, ViReal64* dissipationFactor, ViReal64* qualityFactor,
                                         ViReal64* resistance, ViReal64* xOrB, ViReal64* voltage1,
                                         ViReal64* voltage3);
}

namespace nQXDMM220 {

// Records the code of the runtime's status with the "component", "file" and
// "line" its detail names (empty texts and line 0 for what it lacks).
void foldRuntimeStatus(const qxerr::Status& from, nQXMDBG100::tStatus2& status) noexcept;

// The guard module's steps after the device lookup: the value check, the
// product check, and the byte through a driver client of the device.
void controlG50A(const nQXORB100::tGUID& device, int32_t productNumber, ViInt32 value,
                 nQXMDBG100::tStatus2& status) noexcept;

}  // namespace nQXDMM220
