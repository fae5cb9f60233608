#pragma once
// EEPROM controller of the V31x models (V31A, V31B, V31C): layout versions
// 106 and 107, and 108 for V31C's indexed L/C fields. Registered as
// "nQXSLD110::tV31AEEPROMController".

#include <cstdint>

#include "qxsld/tEEPROMController.h"
#include "qxsld/export.h"
#include "qxcommon/classRegistry.h"

namespace nQXSLD110 {

class QXSLD_API tV31AEEPROMController : public virtual tEEPROMController {
  QX_REGISTERED_CLASS(tV31AEEPROMController)

 public:
  tV31AEEPROMController() noexcept = default;
  ~tV31AEEPROMController() override;

  // kEEPROMFieldNotSupported and 0 for a version outside 106 to 108, a field
  // the layout does not place, or selectors an indexed field cannot use (no
  // row, no AC index, no L/C entry).
  uint16_t computeConstantOffset(uint32_t majorVersion, uint32_t section, uint32_t field, uint32_t i, uint32_t j,
                                 uint32_t k, nQXMDBG100::tStatus2& status) override;
  // Entry 12 for the external-calibration section, entry 6 for the factory
  // section, entry 45 for any other.
  uint16_t getAreaBaseAddress(uint32_t section, uint32_t field, uint32_t i, uint32_t j, uint32_t k) override;

 private:
  uint16_t computeVersion107(uint32_t section, uint32_t field, uint32_t i, uint32_t j, uint32_t k,
                             nQXMDBG100::tStatus2& status);
};

}  // namespace nQXSLD110
