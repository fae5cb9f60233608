#pragma once
// What the V31x driver calls of its self-test and calibration code.

#include <cstdint>

#include "qxdmm20/changedMapImage.h"
#include "qxivi/types.h"
#include "qxmdbg/tStatus2.h"

extern "C" {
// Closes an open external calibration (action 0: without storing).
ViStatus qxdmm20_CloseExtCal(ViSession vi, ViInt32 action);
}

namespace nQXDMM220 {

// The analog self-test of a model: a failure leaves a non-zero result, a
// message (256 bytes) and an error in the status.
using tAnalogSelfTest = void (*)(ViSession vi, ViInt16& result, ViChar* message, nQXMDBG100::tStatus2& status);
void runV31AAnalogSelfTest(ViSession vi, ViInt16& result, ViChar* message, nQXMDBG100::tStatus2& status);
void runV31BAnalogSelfTest(ViSession vi, ViInt16& result, ViChar* message, nQXMDBG100::tStatus2& status);

// The open external calibration's image of one EEPROM area
// (QXDMM_ATTR_CHANGED_MAP), as changedMapImage.h lays it out. Each operation
// does nothing when the status holds an error; without an image it records
// 0xBFFA003C, and for an access that would reach past the image's last byte
// 0xBFFA4006, touching nothing.
void writeChangedMapBlock(ViSession vi, uint32_t address, uint32_t count, const uint8_t* bytes,
                          nQXMDBG100::tStatus2& status) noexcept;
void writeChangedMapU8(ViSession vi, uint32_t address, uint8_t value, nQXMDBG100::tStatus2& status) noexcept;
void writeChangedMapF32(ViSession vi, uint32_t address, float value, nQXMDBG100::tStatus2& status) noexcept;
void writeChangedMapI32(ViSession vi, uint32_t address, int32_t value, nQXMDBG100::tStatus2& status) noexcept;
// The floats at 4-byte steps from the address.
void writeChangedMapF32Array(ViSession vi, uint32_t address, uint32_t count, const float* values,
                             nQXMDBG100::tStatus2& status);
// The output keeps its value when nothing is read.
void readChangedMapF32(ViSession vi, uint32_t address, float& value, nQXMDBG100::tStatus2& status) noexcept;
void readChangedMapU32(ViSession vi, uint32_t address, uint32_t& value, nQXMDBG100::tStatus2& status) noexcept;

}  // namespace nQXDMM220
