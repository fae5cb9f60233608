#include "EEPROMController/tEEPROMControllerFactory.h"

#include "codes.h"
#include "qxdmmcaps/lookups.h"
#include "qxorb/codes.h"
#include "qxorb/tClass.h"
#include "qxrt/codes.h"
#include "qxrt/component.h"

namespace nQXSLD110 {

namespace {

constexpr const char* kSourceFile = "source/EEPROMController/tEEPROMControllerFactory";

enum tSourceLine : int32_t {
  kLineUnknownProduct = 54,
  kLineNoRecord = 69,
};

void setError(nQXMDBG100::tStatus2& status, int32_t code, int32_t line) noexcept {
  status.setCode(code, qxrt::kComponent, kSourceFile, line);
}

}  // namespace

tEEPROMController* tEEPROMControllerFactory::createController(nQXDMMCAPS000::tDMMCaps* caps,
                                                              nQXMDBG100::tStatus2& status) noexcept {
  if (status.isFatal()) return nullptr;
  if (caps == nullptr) {
    setError(status, kNoEEPROMController, kLineNoRecord);
    return nullptr;
  }
  const nQXORB100::tClass cls = nQXORB100::tClass::forName(caps->primitiveClassNames->eepromController, status.code);
  nQXORB100::tObject* instance = cls.newInstance(status.code);
  if (instance != nullptr) {
    void* controller = instance->___CPPKRLDynamicCast(&tEEPROMController::___classID);
    if (controller != nullptr) return static_cast<tEEPROMController*>(controller);
  }
  if (status.isNotFatal()) status.code = nQXORB100::kWrongClass;
  if (instance != nullptr) {
    int32_t scratch = 0;
    instance->getClass(scratch).deleteInstance(instance, scratch);
    if (qxrt::takesCode(status.code, scratch)) status.code = scratch;
  }
  return nullptr;
}

tEEPROMController* tEEPROMControllerFactory::createController(uint32_t productNumber,
                                                              nQXMDBG100::tStatus2& status) noexcept {
  if (status.isFatal()) return nullptr;
  nQXDMMCAPS000::tDMMCaps* caps = nQXDMMCAPS000::findDMMCaps(static_cast<int32_t>(productNumber));
  if (caps == nullptr) {
    setError(status, kNoEEPROMController, kLineUnknownProduct);
    return nullptr;
  }
  return createController(caps, status);
}

tEEPROMController* tEEPROMControllerFactory::destroyController(tEEPROMController* controller,
                                                               nQXMDBG100::tStatus2& status) noexcept {
  if (status.isFatal() || controller == nullptr) return controller;
  nQXORB100::tObject* object = controller->___ORBGetTObject();
  if (object != nullptr) object->getClass(status.code).deleteInstance(object, status.code);
  return status.isNotFatal() ? nullptr : controller;
}

}  // namespace nQXSLD110
