#pragma once
// The V22A library's exports beside its driver table: the program loader
// and the compensation and filter data, which the family does not keep.
// Each takes the IVI session first as an unsigned 32-bit handle.

#include "qxivi/types.h"

#define QXDMM25_EXPORT __attribute__((visibility("default")))

extern "C" {
// Loads the device program file at `path` through the session's engine;
// a null path gives 0xBFFA000F, a session without engine 0xBFFA003C.
QXDMM25_EXPORT ViStatus qxDMM_CustomLoader(ViUInt32 vi, ViConstString path);
}

namespace nQXDMM220 {

// 0xBFFA4327 whatever the arguments.
QXDMM25_EXPORT ViStatus qxDMM_ReadFilterData(ViUInt32 vi, ViInt32 function, ViReal64 range, ViInt32 count,
                                             ViReal64* values);
QXDMM25_EXPORT ViStatus qxDMM_WriteFilterData(ViUInt32 vi, ViInt32 function, ViReal64 range, ViInt32 count,
                                              const ViReal64* values);
QXDMM25_EXPORT ViStatus qxDMM_ReadCompData(ViUInt32 vi, ViInt32 count, ViReal64* values, ViInt32* month,
                                           ViInt32* day, ViInt32* year);
QXDMM25_EXPORT ViStatus qxDMM_WriteCompData(ViUInt32 vi, ViInt32 count, const ViReal64* values);

}  // namespace nQXDMM220
