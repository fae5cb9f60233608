#pragma once
// Settings of the acquisition FIFO primitive: trip point, transfer mode (0
// programmed I/O, 2 DMA stream; 0xFFFFFFFF until set), device identity and
// the primitive's identifier. Registered as
// "nQXSLD110::tFIFOPrimitiveSettings". Serialized form:
//   base part, U32 trip point, U32 transfer mode, GUID, identifier.
// No operation looks at the status except clone and the serialization.

#include <cstdint>

#include "qxsld/export.h"
#include "qxcommon/classRegistry.h"
#include "qxmdbg/tStatus2.h"
#include "qxmrl/identifiers.h"
#include "qxmrl/primitiveSettings.h"
#include "qxorb/tGUID.h"

namespace nQXSLD110 {

class QXSLD_API tFIFOPrimitiveSettings final : public nQXMRL100::tPrimitiveSettings {
  QX_REGISTERED_CLASS(tFIFOPrimitiveSettings)

 public:
  static constexpr const char* kSupervisorClassName = "nQXSLD110::tFIFOPrimitiveSupervisor";

  enum tTransferMode : uint32_t { kTransferProgrammedIO = 0, kTransferDMA = 2, kTransferUnset = 0xFFFFFFFF };

  tFIFOPrimitiveSettings() noexcept = default;
  tFIFOPrimitiveSettings(const tFIFOPrimitiveSettings& other) noexcept = default;
  ~tFIFOPrimitiveSettings() override;

  // Null on an error status or when memory is short (the allocator's code).
  nQXORB100::iCloneable* clone(int32_t& status) const override;
  void readExternal(nQXORB100::iObjectReader& reader, int32_t& status) override;
  void writeExternal(nQXORB100::iObjectWriter& writer, int32_t& status) const override;
  const char* getSupervisorClassName(nQXMDBG100::tStatus2& status) const override;

  void setTripPoint(uint32_t tripPoint, nQXMDBG100::tStatus2& status);
  void setTransferMode(tTransferMode mode, nQXMDBG100::tStatus2& status);
  void setDeviceGUID(const nQXORB100::tGUID& device, nQXMDBG100::tStatus2& status);
  const nQXORB100::tGUID& getDeviceGUID(nQXMDBG100::tStatus2& status) const;
  void setIdentifier(const nQXMRL100::tGeneralIdentifier& identifier, nQXMDBG100::tStatus2& status);

 private:
  uint32_t _tripPoint = 0;
  tTransferMode _transferMode = kTransferUnset;
  nQXORB100::tGUID _deviceGUID;
  nQXMRL100::tGeneralIdentifier _identifier;
};

}  // namespace nQXSLD110
