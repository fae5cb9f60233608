#pragma once
// Values written into a simulated device's EEPROM image (the framework
// stand-in's) where the device's own EEPROM controller finds them, at the
// address its layout gives a field of an area. The program links the
// capability records (qx_link_dmmcaps).

#include <cstdint>
#include <vector>

#include "qxorb/tGUID.h"

namespace qxtest {

// The bytes at the field of the area, as positions of the layout
// (qxdmmcaps/positions.h); a failure fails the test.
void seedEEPROMField(uint32_t product, const nQXORB100::tGUID& device, uint32_t area, uint32_t field,
                     const std::vector<uint8_t>& bytes);

// The layout version a calibrated device's EEPROM holds, written where its
// own controller reads it (a session of a device that is not simulated needs
// it before the engine is created).
void seedLayoutVersion(uint32_t product, const nQXORB100::tGUID& device);

}  // namespace qxtest
