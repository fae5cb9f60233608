#pragma once
// The engineering exports around the calibration EEPROM that both family
// drivers offer, with C++ linkage in the global namespace, the session as an
// unsigned 32-bit handle. The unsupported ones and the version query are
// one unit both drivers link (engineeringExports.cpp); the two EEPROM reads
// differ by family, and each driver defines them.

#include "qxivi/types.h"

#define QXDMM_ENGINEERING_EXPORT __attribute__((visibility("default")))

// Not supported: 0xBFFA0011, nothing changed.
QXDMM_ENGINEERING_EXPORT ViStatus qxDMM_SetIncompleteExtCalAllowed(ViUInt32 vi, ViUInt16 allowed);
QXDMM_ENGINEERING_EXPORT ViStatus qxDMM_SetDigiPot(ViUInt32 vi, ViInt32* value);
QXDMM_ENGINEERING_EXPORT ViStatus qxDMM_MeasureCMCancel(ViUInt32 vi, ViReal64* value);
QXDMM_ENGINEERING_EXPORT ViStatus qxDMM_CalCMCancel(ViUInt32 vi, ViReal64* value);

// Kind 0: the EEPROM version, 1 and 2: the versions of the two FPGAs, each
// read from its attribute; an attribute still at -1 is first filled, with
// the other two, from the device. Kind 3 is not supported (0xBFFA0011), any
// other kind gives 0xBFFA000F, as does a null output.
QXDMM_ENGINEERING_EXPORT ViStatus qxDMM_GetVersion(ViUInt32 vi, ViInt32 kind, ViInt32* version);

// The 32-bit value of an EEPROM field, read from the open external
// calibration's image: (field, i, j, k) address it in the working area, the
// field as the record's layout codes it. Without an open external
// calibration 0xBFFA4202 and nothing is read; a null output 0xBFFA000F.
QXDMM_ENGINEERING_EXPORT ViStatus qxDMM_ReadEEPROMF32(ViUInt32 vi, ViUInt32 field, ViUInt32 i, ViUInt32 j,
                                                      ViUInt32 k, float* value);
QXDMM_ENGINEERING_EXPORT ViStatus qxDMM_ReadEEPROMU32(ViUInt32 vi, ViUInt32 field, ViUInt32 i, ViUInt32 j,
                                                      ViUInt32 k, ViUInt32* value);
