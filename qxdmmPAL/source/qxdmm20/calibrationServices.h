#pragma once
// What the V31x driver calls of its self-test and calibration code.

#include <cstdint>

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

// Values up to 10 unchanged (10 stays 0x0A); larger ones as packed BCD.
uint8_t toPackedBcd(uint8_t value) noexcept;

// Writes floats into the open external calibration's image of the EEPROM.
void writeChangedMapF32Array(ViSession vi, uint32_t address, uint32_t count, const float* values,
                             nQXMDBG100::tStatus2& status);

}  // namespace nQXDMM220
