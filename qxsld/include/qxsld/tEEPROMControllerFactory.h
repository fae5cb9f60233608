#pragma once
// Creates the EEPROM controller of a model by the class name its capability
// record gives, and destroys it again. A new controller still needs its
// initialize.

#include <cstdint>

#include "qxsld/tEEPROMController.h"
#include "qxsld/export.h"
#include "qxdmmcaps/tDMMCaps.h"
#include "qxmdbg/tStatus2.h"

namespace nQXSLD110 {

class QXSLD_API tEEPROMControllerFactory {
 public:
  // Null on an error status; kNoEEPROMController without a record; the
  // registry's errors; nQXORB100::kWrongClass (code only) when the class
  // created is no controller, which is then deleted again.
  static tEEPROMController* createController(nQXDMMCAPS000::tDMMCaps* caps, nQXMDBG100::tStatus2& status) noexcept;
  // By product number; kNoEEPROMController when no record has it.
  static tEEPROMController* createController(uint32_t productNumber, nQXMDBG100::tStatus2& status) noexcept;
  // Null once the controller is deleted; the controller itself when it is
  // null, the status held an error on entry, or the deletion failed. Store the
  // result back into the pointer.
  static tEEPROMController* destroyController(tEEPROMController* controller, nQXMDBG100::tStatus2& status) noexcept;
};

}  // namespace nQXSLD110
