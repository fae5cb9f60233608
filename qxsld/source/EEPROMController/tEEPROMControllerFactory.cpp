/*
 * Creates and destroys EEPROM controllers by registered class name. A product number is first
 * resolved to a capability record, and the record names the controller class, so the choice of
 * family lies in the record and not in this code. The factory does not call initialize; the caller
 * has to do so before any EEPROM access.
 */
#include "qxsld/tEEPROMControllerFactory.h"

#include "classInstances.h"
#include "codes.h"
#include "qxdmmcaps/lookups.h"
#include "qxorb/tClass.h"
#include "qxrt/component.h"

namespace nQXSLD110 {

namespace {

constexpr const char* kSourceFile = "source/EEPROMController/tEEPROMControllerFactory";

enum tSourceLine : int32_t {
  kLineUnknownProduct = 54,
  kLineNoRecord = 69,
};

constexpr qxrt::tUnitStatus setCode{kSourceFile};

}  // namespace

tEEPROMController* tEEPROMControllerFactory::createController(nQXDMMCAPS000::tDMMCaps* caps,
                                                              nQXMDBG100::tStatus2& status) noexcept {
  if (status.isFatal()) return nullptr;
  if (caps == nullptr) {
    setCode(status, kNoEEPROMController, kLineNoRecord);
    return nullptr;
  }
  return createByName<tEEPROMController>(caps->primitiveClassNames->eepromController, status.code);
}

tEEPROMController* tEEPROMControllerFactory::createController(uint32_t productNumber,
                                                              nQXMDBG100::tStatus2& status) noexcept {
  if (status.isFatal()) return nullptr;
  nQXDMMCAPS000::tDMMCaps* caps = nQXDMMCAPS000::findDMMCaps(static_cast<int32_t>(productNumber));
  if (caps == nullptr) {
    setCode(status, kNoEEPROMController, kLineUnknownProduct);
    return nullptr;
  }
  return createController(caps, status);
}

tEEPROMController* tEEPROMControllerFactory::destroyController(tEEPROMController* controller,
                                                               nQXMDBG100::tStatus2& status) noexcept {
  // A status that is already fatal means nothing gets deleted, and the pointer is handed back so
  // that the caller keeps ownership.
  if (status.isFatal() || controller == nullptr) return controller;
  nQXORB100::tObject* object = controller->___ORBGetTObject();
  if (object != nullptr) object->getClass(status.code).deleteInstance(object, status.code);
  // Null tells the caller to forget the pointer; a non-null result means the deletion reported an
  // error.
  return status.isNotFatal() ? nullptr : controller;
}

}  // namespace nQXSLD110
