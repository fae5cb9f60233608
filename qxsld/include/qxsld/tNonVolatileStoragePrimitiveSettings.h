#pragma once
// Settings of the non-volatile-storage primitive, the device's calibration
// EEPROM: device identity and the primitive's identifier. Registered as
// "nQXSLD110::tNonVolatileStoragePrimitiveSettings". Serialized form:
//   base part, GUID, identifier.
// No operation looks at the status except clone and the serialization.

#include <cstdint>

#include "qxsld/export.h"
#include "qxcommon/classRegistry.h"
#include "qxmdbg/tStatus2.h"
#include "qxmrl/identifiers.h"
#include "qxmrl/primitiveSettings.h"
#include "qxorb/tGUID.h"

namespace nQXSLD110 {

class QXSLD_API tNonVolatileStoragePrimitiveSettings final : public nQXMRL100::tPrimitiveSettings {
  QX_REGISTERED_CLASS(tNonVolatileStoragePrimitiveSettings)

 public:
  static constexpr const char* kSupervisorClassName = "nQXSLD110::tNonVolatileStoragePrimitiveSupervisor";

  tNonVolatileStoragePrimitiveSettings() noexcept = default;
  tNonVolatileStoragePrimitiveSettings(const tNonVolatileStoragePrimitiveSettings& other) noexcept = default;
  ~tNonVolatileStoragePrimitiveSettings() override;

  // Null on an error status or when memory is short (the allocator's code).
  nQXORB100::iCloneable* clone(int32_t& status) const override;
  void readExternal(nQXORB100::iObjectReader& reader, int32_t& status) override;
  void writeExternal(nQXORB100::iObjectWriter& writer, int32_t& status) const override;
  const char* getSupervisorClassName(nQXMDBG100::tStatus2& status) const override;

  void setDeviceGUID(const nQXORB100::tGUID& device, nQXMDBG100::tStatus2& status);
  const nQXORB100::tGUID& getDeviceGUID(nQXMDBG100::tStatus2& status) const;
  void setIdentifier(const nQXMRL100::tGeneralIdentifier& identifier, nQXMDBG100::tStatus2& status);
  const nQXMRL100::tGeneralIdentifier& getIdentifier(nQXMDBG100::tStatus2& status) const;

 private:
  nQXORB100::tGUID _deviceGUID;
  nQXMRL100::tGeneralIdentifier _identifier;
};

}  // namespace nQXSLD110
