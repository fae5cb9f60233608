#pragma once
// EEPROM controller of the V22A models: layout version 104. Registered as
// "nQXSLD110::tV22AEEPROMController".

#include <cstdint>

#include "qxsld/tEEPROMController.h"
#include "qxsld/export.h"
#include "qxcommon/classRegistry.h"

namespace nQXSLD110 {

class QXSLD_API tV22AEEPROMController : public virtual tEEPROMController {
  QX_REGISTERED_CLASS(tV22AEEPROMController)

 public:
  tV22AEEPROMController() noexcept = default;
  ~tV22AEEPROMController() override;

  // kEEPROMFieldNotSupported and 0 for a version other than 104, a field the
  // layout does not place, or an indexed field whose selectors are no row.
  uint16_t computeConstantOffset(uint32_t majorVersion, uint32_t section, uint32_t field, uint32_t i, uint32_t j,
                                 uint32_t k, nQXMDBG100::tStatus2& status) override;
  // Entry 12 for the external-calibration section, entry 45 for any other.
  uint16_t getAreaBaseAddress(uint32_t section, uint32_t field, uint32_t i, uint32_t j, uint32_t k) override;
};

}  // namespace nQXSLD110
