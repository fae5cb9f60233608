#pragma once
// Settings of the analog-input controller primitive: the runtime primitive IDs
// of the scan-list controller, DMA controller, FIFO and trigger it works with
// (0xFFFFFFFF: none) and the device identity, which no setter changes.
// Registered as "nQXSLD110::tAIControlPrimitiveSettings". Serialized form:
//   base part, U32 scan-list ID, U32 DMA-controller ID, U32 FIFO ID,
//   U32 trigger ID, GUID.
// The ID setters do nothing on an error status; getters never look at it.

#include <cstdint>

#include "qxsld/export.h"
#include "qxcommon/classRegistry.h"
#include "qxmdbg/tStatus2.h"
#include "qxmrl/primitiveSettings.h"
#include "qxorb/tGUID.h"

namespace nQXSLD110 {

class QXSLD_API tAIControlPrimitiveSettings final : public nQXMRL100::tPrimitiveSettings {
  QX_REGISTERED_CLASS(tAIControlPrimitiveSettings)

 public:
  static constexpr const char* kSupervisorClassName = "nQXSLD110::tAIControlPrimitiveSupervisor";
  static constexpr uint32_t kNoID = 0xFFFFFFFF;

  tAIControlPrimitiveSettings() noexcept = default;
  tAIControlPrimitiveSettings(const tAIControlPrimitiveSettings& other) noexcept = default;
  ~tAIControlPrimitiveSettings() override;

  // Null on an error status or when memory is short (the allocator's code).
  nQXORB100::iCloneable* clone(int32_t& status) const override;
  void readExternal(nQXORB100::iObjectReader& reader, int32_t& status) override;
  void writeExternal(nQXORB100::iObjectWriter& writer, int32_t& status) const override;
  const char* getSupervisorClassName(nQXMDBG100::tStatus2& status) const override;

  void setScanListID(uint32_t id, nQXMDBG100::tStatus2& status);
  uint32_t getScanListID(nQXMDBG100::tStatus2& status) const;
  void setDMAControllerID(uint32_t id, nQXMDBG100::tStatus2& status);
  uint32_t getDMAControllerID(nQXMDBG100::tStatus2& status) const;
  void setFIFOID(uint32_t id, nQXMDBG100::tStatus2& status);
  uint32_t getFIFOID(nQXMDBG100::tStatus2& status) const;
  void setTriggerID(uint32_t id, nQXMDBG100::tStatus2& status);
  uint32_t getTriggerID(nQXMDBG100::tStatus2& status) const;
  const nQXORB100::tGUID& getDeviceGUID(nQXMDBG100::tStatus2& status) const;

 private:
  uint32_t _scanListID = kNoID;
  uint32_t _dmaControllerID = kNoID;
  uint32_t _fifoID = kNoID;
  uint32_t _triggerID = kNoID;
  nQXORB100::tGUID _deviceGUID;
};

}  // namespace nQXSLD110
