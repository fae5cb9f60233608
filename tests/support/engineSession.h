#pragma once
// An IVI session with the attributes the device engine reads, with the ids,
// types and defaults the V31x driver gives them, and a device of one model in
// the hardware configuration. The range tables are compact: the rows the
// tests use, with the command values of the model's driver tables (DC volts
// 10 V on a PXI-V31A is function 0, range 4, input 2).
//
// QXDMM_ATTR_RANGE answers the table of the function's range attribute, as
// the driver's range-table callback does.

#include <cstdint>
#include <string>

#include "eepromSeed.h"
#include "qxivi/engine.h"
#include "qxorb/tGUID.h"

namespace qxtest {

// Product numbers of the models.
inline constexpr uint32_t kPXIV31A = 11728;
inline constexpr uint32_t kPCIV31A = 11712;
inline constexpr uint32_t kPXIV31B = 28938;
inline constexpr uint32_t kPXIV31C = 28886;
inline constexpr uint32_t kPXIV22A = 29527;
inline constexpr uint32_t kUSBV22A = 29492;

class tEngineSession {
 public:
  // The device is simulated (its IVI-simulation mark) or not; a device that
  // is not simulated gets the layout version of its EEPROM seeded, as a
  // calibrated device has it.
  tEngineSession(uint32_t product, bool simulated, uint8_t deviceSeed = 0x10);
  ~tEngineSession();
  tEngineSession(const tEngineSession&) = delete;
  tEngineSession& operator=(const tEngineSession&) = delete;

  ViSession vi() const { return _vi; }
  const nQXORB100::tGUID& device() const { return _device; }
  uint32_t product() const { return _product; }

  // Writes through the engine's way (not marked as set by the user); a
  // failure fails the test.
  void set(ViAttr id, ViInt32 value);
  void set(ViAttr id, ViReal64 value);
  void set(ViAttr id, const char* value);
  void setBoolean(ViAttr id, bool value);
  void setAddr(ViAttr id, void* value);
  ViInt32 getInt32(ViAttr id);
  ViReal64 getReal64(ViAttr id);
  bool getBoolean(ViAttr id);
  std::string getString(ViAttr id);
  // Takes the attribute out, so reading it fails.
  void remove(ViAttr id);
  // The five dirty flags at once.
  void setDirty(bool dirty);

 private:
  ViSession _vi = 0;
  uint32_t _product;
  nQXORB100::tGUID _device;
  uint8_t _identity[16] = {};
};

}  // namespace qxtest
