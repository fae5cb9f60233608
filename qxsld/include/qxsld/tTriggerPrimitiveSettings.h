#pragma once
// Settings of the trigger primitive: device identity, the primitive's
// identifier and the latch-trigger word (0 until set). Registered as
// "nQXSLD110::tTriggerPrimitiveSettings". Serialized form:
//   base part, GUID, identifier, U32 latch trigger.
// The setters do nothing on an error status. Unlike the other settings, the
// serialization and clone do not test the status first: every call they make
// receives it, and readExternal stores what the reader returns (0 on an error
// status) into the latch-trigger word.

#include <cstdint>

#include "qxsld/export.h"
#include "qxcommon/classRegistry.h"
#include "qxmdbg/tStatus2.h"
#include "qxmrl/identifiers.h"
#include "qxmrl/primitiveSettings.h"
#include "qxorb/tGUID.h"

namespace nQXSLD110 {

class QXSLD_API tTriggerPrimitiveSettings final : public nQXMRL100::tPrimitiveSettings {
  QX_REGISTERED_CLASS(tTriggerPrimitiveSettings)

 public:
  static constexpr const char* kSupervisorClassName = "nQXSLD110::tTriggerPrimitiveSupervisor";

  tTriggerPrimitiveSettings() noexcept = default;
  tTriggerPrimitiveSettings(const tTriggerPrimitiveSettings& other) noexcept = default;
  ~tTriggerPrimitiveSettings() override;

  // Null with -50352 (behind an earlier error) when memory is short.
  nQXORB100::iCloneable* clone(int32_t& status) const override;
  void readExternal(nQXORB100::iObjectReader& reader, int32_t& status) override;
  void writeExternal(nQXORB100::iObjectWriter& writer, int32_t& status) const override;
  const char* getSupervisorClassName(nQXMDBG100::tStatus2& status) const override;

  void setLatchTrigger(uint32_t latchTrigger, nQXMDBG100::tStatus2& status);
  uint32_t getLatchTrigger(nQXMDBG100::tStatus2& status) const;
  void setDeviceGUID(const nQXORB100::tGUID& device, nQXMDBG100::tStatus2& status);
  const nQXORB100::tGUID& getDeviceGUID(nQXMDBG100::tStatus2& status) const;
  void setIdentifier(const nQXMRL100::tGeneralIdentifier& identifier, nQXMDBG100::tStatus2& status);

 private:
  nQXORB100::tGUID _deviceGUID;
  nQXMRL100::tGeneralIdentifier _identifier;
  uint32_t _latchTrigger = 0;
};

}  // namespace nQXSLD110
