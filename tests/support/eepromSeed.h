#pragma once
// Values written into a simulated device's EEPROM image (the framework
// stand-in's) where the device's own EEPROM controller finds them, at the
// address its layout gives a field of an area. The program links the
// capability records (qx_link_dmmcaps).

#include <cstdint>
#include <vector>

#include "qxorb/tGUID.h"

namespace nQXSLD110 {
class tEEPROMController;
}
namespace nQXDMMCAPS000 {
struct tDMMCaps;
}

namespace qxtest {

// A device's EEPROM image through a controller of its own, addressed by
// layout positions and selector triples: what a test seeds before a driver
// reads it, and reads back afterwards. Every write reaches the image at once;
// reads see the image as it was when the object was made. A failure fails
// the test.
class tEEPROMImage {
 public:
  tEEPROMImage(uint32_t product, const nQXORB100::tGUID& device);
  ~tEEPROMImage();
  tEEPROMImage(const tEEPROMImage&) = delete;
  tEEPROMImage& operator=(const tEEPROMImage&) = delete;

  const nQXDMMCAPS000::tDMMCaps& caps() const { return *_caps; }
  uint16_t address(uint32_t area, uint32_t field, int32_t i = 0, int32_t j = 0, int32_t k = 0);
  void writeF32(uint16_t address, float value);
  void writeU32(uint16_t address, uint32_t value);
  void writeBytes(uint16_t address, const std::vector<uint8_t>& bytes);
  float readF32(uint16_t address);
  uint32_t readU32(uint16_t address);
  std::vector<uint8_t> readBytes(uint16_t address, uint32_t count);

 private:
  nQXDMMCAPS000::tDMMCaps* _caps = nullptr;
  nQXSLD110::tEEPROMController* _controller = nullptr;
};

// The bytes at the field of the area, as positions of the layout
// (qxdmmcaps/positions.h); a failure fails the test.
void seedEEPROMField(uint32_t product, const nQXORB100::tGUID& device, uint32_t area, uint32_t field,
                     const std::vector<uint8_t>& bytes);

// The layout version a calibrated device's EEPROM holds, written where its
// own controller reads it (a session of a device that is not simulated needs
// it before the engine is created).
void seedLayoutVersion(uint32_t product, const nQXORB100::tGUID& device);

}  // namespace qxtest
