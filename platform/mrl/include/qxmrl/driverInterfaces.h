#pragma once
// Interfaces of the objects the driver framework creates by name: driver
// clients, initializers and finalizers. Each is registered as abstract under
// its full name ("nQXMRL120::iDriverClient", ...).
//
// Slots after the registry members and destructors:
//   nQXMRL120::iDriverClient: initialize, selfTest, deviceReset, queryInterface
//   nQXMRL100::iDriverInitializer: initialize (nQXMRL100::tDriverProxy&)
//   nQXMRL120::iDriverFinalizer: initialize (nQXMRL120::iDriverProxy&)
//   nQXMRL100::iDriverClient, nQXMRL100::iDriverClientCompatibilityAdapter:
//     none; their records identify the interfaces in queryInterface.

#include "qxmdbg/tStatus2.h"
#include "qxmrl/driverProxy.h"
#include "qxmrl/export.h"
#include "qxorb/interfaceMembers.h"
#include "qxorb/tClass.h"
#include "qxorb/tObject.h"

namespace nQXMRL120 {

class QXMRL_API iDriverClient : public virtual nQXORB100::tObject {
  QXORB_INTERFACE_MEMBERS(iDriverClient)
 public:
  ~iDriverClient() override;

  virtual void initialize(iDriverProxy& proxy, nQXMDBG100::tStatus2& status) = 0;
  virtual void selfTest(nQXMDBG100::tStatus2& status) = 0;
  virtual void deviceReset(nQXMDBG100::tStatus2& status) = 0;
  // The object answering the interface of `cls` (compared by registration),
  // or null.
  virtual nQXORB100::tObject* queryInterface(const nQXORB100::tClass& cls, nQXMDBG100::tStatus2& status) = 0;
};

class QXMRL_API iDriverFinalizer : public virtual nQXORB100::tObject {
  QXORB_INTERFACE_MEMBERS(iDriverFinalizer)
 public:
  ~iDriverFinalizer() override;

  virtual void initialize(iDriverProxy& proxy, nQXMDBG100::tStatus2& status) = 0;
};

}  // namespace nQXMRL120

namespace nQXMRL100 {

class QXMRL_API iDriverClient : public virtual nQXORB100::tObject {
  QXORB_INTERFACE_MEMBERS(iDriverClient)
 public:
  ~iDriverClient() override;
};

class QXMRL_API iDriverClientCompatibilityAdapter : public virtual nQXORB100::tObject {
  QXORB_INTERFACE_MEMBERS(iDriverClientCompatibilityAdapter)
 public:
  ~iDriverClientCompatibilityAdapter() override;
};

class QXMRL_API iDriverInitializer : public virtual nQXORB100::tObject {
  QXORB_INTERFACE_MEMBERS(iDriverInitializer)
 public:
  ~iDriverInitializer() override;

  virtual void initialize(tDriverProxy& proxy, nQXMDBG100::tStatus2& status) = 0;
};

}  // namespace nQXMRL100
