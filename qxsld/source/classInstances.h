#pragma once
// Objects the library creates by their registered class name and deletes
// again through their class.

#include <cstdint>

#include "qxorb/codes.h"
#include "qxorb/tClass.h"
#include "qxorb/tObject.h"
#include "qxrt/codes.h"

namespace nQXSLD110 {

// Deletes an object created by name through its class, under a status of its
// own that is merged into `status`.
inline void deleteThroughClass(nQXORB100::tObject* object, int32_t& status) noexcept {
  int32_t scratch = 0;
  object->getClass(scratch).deleteInstance(object, scratch);
  if (qxrt::takesCode(status, scratch)) status = scratch;
}

// Creates an object of the class by name and casts it to `Interface`. A null
// instance or another class gives nQXORB100::kWrongClass (behind an earlier
// error) and deletes the instance again; the registry's own errors pass
// through. Null on any failure.
template <class Interface>
Interface* createByName(const char* className, int32_t& status) noexcept {
  if (status < 0) return nullptr;
  const nQXORB100::tClass cls = nQXORB100::tClass::forName(className, status);
  nQXORB100::tObject* instance = cls.newInstance(status);
  if (instance != nullptr) {
    void* cast = instance->___CPPKRLDynamicCast(&Interface::___classID);
    if (cast != nullptr) return static_cast<Interface*>(cast);
  }
  if (status >= 0) status = nQXORB100::kWrongClass;
  if (instance != nullptr) deleteThroughClass(instance, status);
  return nullptr;
}

}  // namespace nQXSLD110
