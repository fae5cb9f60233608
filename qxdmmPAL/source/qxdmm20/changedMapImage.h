#pragma once
// The byte image of one EEPROM area that an open external calibration keeps
// (8192 bytes), addressed by EEPROM address: the address, taken as 16 bits,
// loses 0x4000 when above 0x3FFF and then 8192 when above 8191. 32-bit
// values are stored most significant byte first, bytes and blocks as they
// are. A null image records 0xBFFA003C; an access that would reach past the
// last byte records 0xBFFA4006 and touches nothing.

#include <cstdint>

#include "qxmdbg/tStatus2.h"

namespace nQXDMM220 {

inline constexpr uint32_t kChangedMapImageSize = 8192;

uint32_t foldChangedMapAddress(uint32_t address) noexcept;

void imageWriteBlock(uint8_t* image, uint32_t address, uint32_t count, const uint8_t* bytes,
                     nQXMDBG100::tStatus2& status) noexcept;
void imageWriteWord(uint8_t* image, uint32_t address, uint32_t bits, nQXMDBG100::tStatus2& status) noexcept;
// The floats at 4-byte steps from the address.
void imageWriteF32Array(uint8_t* image, uint32_t address, uint32_t count, const float* values,
                        nQXMDBG100::tStatus2& status) noexcept;
// False, with `bits` untouched, when nothing was read.
bool imageReadWord(const uint8_t* image, uint32_t address, uint32_t& bits, nQXMDBG100::tStatus2& status) noexcept;

}  // namespace nQXDMM220
