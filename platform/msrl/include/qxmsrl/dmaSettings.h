#pragma once
// Settings of the DMA path: the tap that moves a device's data into the
// kernel-mode buffer stream and the transfer coordinator that paces it, with
// the configuration block of the tap.
//
// tDMAConfigParamBlock holds attributes by id and 32-bit attributes by index,
// up to kCapacity of each, without allocating; a block that is full (or an
// index beyond kCapacity) gives kConfigBlockFull and changes nothing. Setting
// an id or index again replaces its value. Every setter does nothing on an
// error status.
//
// Serialized forms (big-endian, after the base part, the runtime primitive ID
// as U32):
//   tap:         identity, U32 n, n x {U32 attribute id, U32 value},
//                U32 m, m x U32 32-bit attributes by index (m: one past the
//                highest index set)
//   coordinator: U32 tap ID, U32 kernel-mode stream ID, identity, U32 FIFO
//                transfer request condition bytes, U32 observe transferred
//                aggregates events, U32 observe transfer-complete events,
//                U32 observe error events, U32 observe pause events, U32
//                buffer coordinator kind, U32 over-transfer allowed, U32
//                sample aggregate size, U32 threshold, U64 page-locked buffer
//                size, U32 continuous, U64 total aggregates to transfer
// The driver framework's runtime decodes them (qxmrl/testing.h). The settings
// setters store and never fail.

#include <cstdint>

#include "qxmdbg/tStatus2.h"
#include "qxmrl/primitiveSettings.h"
#include "qxmsrl/export.h"
#include "qxorb/interfaceMembers.h"
#include "qxorb/tGUID.h"

namespace nQXMSDR100 {

class QXMSRL_API tDMAConfigParamBlock {
 public:
  static constexpr uint32_t kCapacity = 16;

  void setAttribute(uint32_t id, uint32_t value, nQXMDBG100::tStatus2& status) noexcept;
  void set32BitAttribute(uint32_t index, uint32_t value, nQXMDBG100::tStatus2& status) noexcept;

  // False when the id was never set.
  bool getAttribute(uint32_t id, uint32_t& value) const noexcept;
  // 0 for an index never set.
  uint32_t get32BitAttribute(uint32_t index) const noexcept { return index < kCapacity ? _words[index] : 0; }
  uint32_t getAttributeCount() const noexcept { return _attributeCount; }
  uint32_t getAttributeIDAt(uint32_t position) const noexcept { return _ids[position]; }
  uint32_t getAttributeValueAt(uint32_t position) const noexcept { return _values[position]; }
  // One past the highest index set.
  uint32_t get32BitAttributeCount() const noexcept { return _wordCount; }

 private:
  uint32_t _ids[kCapacity] = {};
  uint32_t _values[kCapacity] = {};
  uint32_t _attributeCount = 0;
  uint32_t _words[kCapacity] = {};
  uint32_t _wordCount = 0;
};

class QXMSRL_API tDMATapPrimitiveSettings final : public nQXMRL100::tPrimitiveSettings {
  QXORB_CAST_MEMBERS(tDMATapPrimitiveSettings)

 public:
  static constexpr const char* kSupervisorClassName = "nQXMSDR100::tDMATapPrimitiveSupervisor";

  tDMATapPrimitiveSettings() noexcept = default;
  tDMATapPrimitiveSettings(const tDMATapPrimitiveSettings& other) noexcept;
  ~tDMATapPrimitiveSettings() override;
  tDMATapPrimitiveSettings& operator=(const tDMATapPrimitiveSettings&) = delete;

  nQXORB100::iCloneable* clone(int32_t& status) const override;
  void readExternal(nQXORB100::iObjectReader& reader, int32_t& status) override;
  void writeExternal(nQXORB100::iObjectWriter& writer, int32_t& status) const override;
  const char* getSupervisorClassName(nQXMDBG100::tStatus2& status) const override;

  void setDeviceGUID(const nQXORB100::tGUID& device) noexcept { _deviceGUID = device; }
  void setConfiguration(const tDMAConfigParamBlock& block) noexcept { _configuration = block; }

  const nQXORB100::tGUID& getDeviceGUID() const noexcept { return _deviceGUID; }
  const tDMAConfigParamBlock& getConfiguration() const noexcept { return _configuration; }

 private:
  nQXORB100::tGUID _deviceGUID;
  tDMAConfigParamBlock _configuration;
};

class QXMSRL_API tDMATransferCoordinatorPrimitiveSettingsEx final : public nQXMRL100::tPrimitiveSettings {
  QXORB_CAST_MEMBERS(tDMATransferCoordinatorPrimitiveSettingsEx)

 public:
  static constexpr const char* kSupervisorClassName = "nQXMSDR100::tDMATransferCoordinatorPrimitiveSupervisor";
  static constexpr uint32_t kNoPrimitiveID = 0xFFFFFFFF;

  tDMATransferCoordinatorPrimitiveSettingsEx() noexcept = default;
  tDMATransferCoordinatorPrimitiveSettingsEx(const tDMATransferCoordinatorPrimitiveSettingsEx& other) noexcept;
  ~tDMATransferCoordinatorPrimitiveSettingsEx() override;
  tDMATransferCoordinatorPrimitiveSettingsEx& operator=(const tDMATransferCoordinatorPrimitiveSettingsEx&) = delete;

  nQXORB100::iCloneable* clone(int32_t& status) const override;
  void readExternal(nQXORB100::iObjectReader& reader, int32_t& status) override;
  void writeExternal(nQXORB100::iObjectWriter& writer, int32_t& status) const override;
  const char* getSupervisorClassName(nQXMDBG100::tStatus2& status) const override;

  void setDMATapID(uint32_t id) noexcept { _tapID = id; }
  void setKernelModeStreamID(uint32_t id) noexcept { _kernelStreamID = id; }
  void setDeviceGUID(const nQXORB100::tGUID& device) noexcept { _deviceGUID = device; }
  void setFIFOTransferRequestCondition(uint32_t bytes) noexcept { _fifoRequestCondition = bytes; }
  void setObserveTransferredAggregatesEvents(uint32_t observe) noexcept { _observeTransferred = observe; }
  void setObserveTransferCompleteEvents(uint32_t observe) noexcept { _observeComplete = observe; }
  void setObserveErrorEvents(uint32_t observe) noexcept { _observeError = observe; }
  void setObservePauseEvents(uint32_t observe) noexcept { _observePause = observe; }
  void setBufferCoordinatorKind(uint32_t kind) noexcept { _coordinatorKind = kind; }
  void setOverTransferInPageLockedBufferAllowed(uint32_t allowed) noexcept { _overTransferAllowed = allowed; }
  void setSampleAggregateSize(uint32_t bytes) noexcept { _sampleAggregateSize = bytes; }
  void setThreshold(uint32_t threshold) noexcept { _threshold = threshold; }
  void setPageLockedBufferSize(uint64_t aggregates) noexcept { _pageLockedBufferSize = aggregates; }
  void setContinuous(uint32_t continuous) noexcept { _continuous = continuous; }
  void setTotalAggregatesToTransfer(uint64_t total) noexcept { _totalAggregates = total; }

  uint32_t getDMATapID() const noexcept { return _tapID; }
  uint32_t getKernelModeStreamID() const noexcept { return _kernelStreamID; }
  const nQXORB100::tGUID& getDeviceGUID() const noexcept { return _deviceGUID; }
  uint32_t getFIFOTransferRequestCondition() const noexcept { return _fifoRequestCondition; }
  uint32_t getObserveTransferredAggregatesEvents() const noexcept { return _observeTransferred; }
  uint32_t getObserveTransferCompleteEvents() const noexcept { return _observeComplete; }
  uint32_t getObserveErrorEvents() const noexcept { return _observeError; }
  uint32_t getObservePauseEvents() const noexcept { return _observePause; }
  uint32_t getBufferCoordinatorKind() const noexcept { return _coordinatorKind; }
  uint32_t getOverTransferInPageLockedBufferAllowed() const noexcept { return _overTransferAllowed; }
  uint32_t getSampleAggregateSize() const noexcept { return _sampleAggregateSize; }
  uint32_t getThreshold() const noexcept { return _threshold; }
  uint64_t getPageLockedBufferSize() const noexcept { return _pageLockedBufferSize; }
  uint32_t getContinuous() const noexcept { return _continuous; }
  uint64_t getTotalAggregatesToTransfer() const noexcept { return _totalAggregates; }

 private:
  uint32_t _tapID = kNoPrimitiveID;
  uint32_t _kernelStreamID = kNoPrimitiveID;
  nQXORB100::tGUID _deviceGUID;
  uint32_t _fifoRequestCondition = 0;
  uint32_t _observeTransferred = 0;
  uint32_t _observeComplete = 0;
  uint32_t _observeError = 0;
  uint32_t _observePause = 0;
  uint32_t _coordinatorKind = 0;
  uint32_t _overTransferAllowed = 0;
  uint32_t _sampleAggregateSize = 0;
  uint32_t _threshold = 0;
  uint64_t _pageLockedBufferSize = 0;
  uint32_t _continuous = 0;
  uint64_t _totalAggregates = 0;
};

}  // namespace nQXMSDR100
