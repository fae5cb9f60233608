#pragma once
// The object an open external calibration keeps in QXDMM_ATTR_CHANGED_MAP
// starts with the address of its image of the EEPROM; the engine's session
// helpers read only that.

#include <cstdint>

namespace nQXDMM220 {

struct tChangedMapHead {
  uint8_t* image;
};

}  // namespace nQXDMM220
