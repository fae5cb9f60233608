#pragma once
// Primitive settings: what a runtime primitive is configured with. The
// framework serializes them with writeExternal when they enter a change list;
// the supervisor named with them decodes them when the change list is applied
// (qxmrl/runtime.h).
//
// iPrimitiveSettings (registered abstract as "nQXMRL100::iPrimitiveSettings")
// adds, after clone and the externalizable operations of its bases:
// setRuntimePrimitiveID, getRuntimePrimitiveID, getSupervisorClassName.
//
// tPrimitiveSettings (registered abstract as "nQXMRL100::tPrimitiveSettings")
// holds the runtime primitive ID, 0xFFFFFFFF until set. setRuntimePrimitiveID
// does nothing on an error status; getRuntimePrimitiveID does not look at the
// status. Its writeExternal writes the base part, the ID as U32; readExternal
// reads it back. Both do nothing on an error status. Its casts go on to
// iPrimitiveSettings, then nQXORB100::iCloneableExternalizable.

#include <cstdint>

#include "qxmdbg/tStatus2.h"
#include "qxmrl/export.h"
#include "qxorb/iCloneableExternalizable.h"
#include "qxorb/interfaceMembers.h"

namespace nQXMRL100 {

class QXMRL_API iPrimitiveSettings : public nQXORB100::iCloneableExternalizable {
  QXORB_INTERFACE_MEMBERS(iPrimitiveSettings)
 public:
  ~iPrimitiveSettings() override;

  virtual void setRuntimePrimitiveID(uint32_t id, nQXMDBG100::tStatus2& status) = 0;
  virtual uint32_t getRuntimePrimitiveID(nQXMDBG100::tStatus2& status) const = 0;
  virtual const char* getSupervisorClassName(nQXMDBG100::tStatus2& status) const = 0;
};

class QXMRL_API tPrimitiveSettings : public iPrimitiveSettings {
  QXORB_INTERFACE_MEMBERS(tPrimitiveSettings)
 public:
  static constexpr uint32_t kNoRuntimePrimitiveID = 0xFFFFFFFF;

  ~tPrimitiveSettings() override;

  void setRuntimePrimitiveID(uint32_t id, nQXMDBG100::tStatus2& status) override;
  uint32_t getRuntimePrimitiveID(nQXMDBG100::tStatus2& status) const override;
  void readExternal(nQXORB100::iObjectReader& reader, int32_t& status) override;
  void writeExternal(nQXORB100::iObjectWriter& writer, int32_t& status) const override;

 protected:
  tPrimitiveSettings() noexcept = default;
  tPrimitiveSettings(const tPrimitiveSettings& other) noexcept;
  tPrimitiveSettings& operator=(const tPrimitiveSettings& other) noexcept;

 private:
  uint32_t _runtimePrimitiveID = kNoRuntimePrimitiveID;
};

}  // namespace nQXMRL100
