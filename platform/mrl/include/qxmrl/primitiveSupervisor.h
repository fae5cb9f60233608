#pragma once
// Primitive supervisors registered by name: the object a runtime creates for
// a primitive whose settings name a supervisor class that the class registry
// resolves to this interface (registered abstract as
// "nQXMRL100::iPrimitiveSupervisor"; qxmrl/runtime.h says when the runtime
// calls which operation).
//
// Slots after the registry members and destructors: bindSettings,
// updateSettings, the six hooks prepareReserve, reserve, commit, start, stop,
// uncommit, control, then the two hooks prepareUnreserve and unreserve. The
// stand-in runtime calls no hook.
//
// bindSettings and updateSettings receive settings the runtime rebuilt from
// their external form; the runtime deletes them after the call, so a
// supervisor keeps a copy of what it needs. control runs one primitive
// operation with its input and output blocks (either may be null).

#include <cstdint>

#include "qxmdbg/tStatus2.h"
#include "qxmrl/controlParameterBlock.h"
#include "qxmrl/export.h"
#include "qxmrl/primitiveSettings.h"
#include "qxorb/interfaceMembers.h"
#include "qxorb/tObject.h"

namespace nQXMRL100 {

class QXMRL_API iPrimitiveSupervisor : public virtual nQXORB100::tObject {
  QXORB_INTERFACE_MEMBERS(iPrimitiveSupervisor)
 public:
  ~iPrimitiveSupervisor() override;

  virtual void bindSettings(const iPrimitiveSettings* settings, nQXMDBG100::tStatus2& status) = 0;
  virtual void updateSettings(const iPrimitiveSettings* settings, nQXMDBG100::tStatus2& status) = 0;
  virtual void prepareReserve(nQXMDBG100::tStatus2& status) = 0;
  virtual void reserve(nQXMDBG100::tStatus2& status) = 0;
  virtual void commit(nQXMDBG100::tStatus2& status) = 0;
  virtual void start(nQXMDBG100::tStatus2& status) = 0;
  virtual void stop(nQXMDBG100::tStatus2& status) = 0;
  virtual void uncommit(nQXMDBG100::tStatus2& status) = 0;
  virtual void control(uint32_t operation, iControlParameterBlock* input, iControlParameterBlock* output,
                       nQXMDBG100::tStatus2& status) = 0;
  virtual void prepareUnreserve(nQXMDBG100::tStatus2& status) = 0;
  virtual void unreserve(nQXMDBG100::tStatus2& status) = 0;
};

}  // namespace nQXMRL100
