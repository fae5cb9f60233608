#pragma once
// Settings of the two halves of a buffer input stream: the kernel-mode part
// that receives the device's data and the user-mode part that the host reads.
// Both run under the buffer-updater dispatcher they name.
//
// Serialized forms (big-endian, after the base part, the runtime primitive ID
// as U32; a text is U32 length and its bytes):
//   kernel mode: U32 accessor deployment, text dispatcher name
//   user mode:   U32 kernel primitive ID, U32 event messaging, U32 done
//                messages, U32 error messages, U64 pre-reference-trigger
//                aggregates, U64 mirror buffer size, U32 behavior, U32 sleep
//                time, U32 overwrite allowed, U32 sample aggregate size,
//                F64 sample aggregates per second, U64 main buffer size,
//                U32 continuous, U64 total aggregates to acquire,
//                U32 accessor deployment, text dispatcher name
// The driver framework's runtime decodes them (qxmrl/testing.h).
//
// Setters store; only the name setter, which copies onto the platform
// allocator, looks at the status (nothing on an error status, kMemoryFull
// with the old name kept when the copy cannot be made).

#include <cstdint>

#include "qxmdbg/tStatus2.h"
#include "qxmrl/primitiveSettings.h"
#include "qxmsrl/export.h"
#include "qxorb/interfaceMembers.h"
#include "qxorb/tString.h"

namespace nQXMSRL100 {

class QXMSRL_API tBufferInputStreamKernelModeSettings final : public nQXMRL100::tPrimitiveSettings {
  QXORB_CAST_MEMBERS(tBufferInputStreamKernelModeSettings)

 public:
  static constexpr const char* kSupervisorClassName = "nQXMSRL100::tBufferInputStreamKernelModeSupervisor";

  tBufferInputStreamKernelModeSettings() noexcept = default;
  // A copy whose name cannot be had holds "" and reports copyFailed().
  tBufferInputStreamKernelModeSettings(const tBufferInputStreamKernelModeSettings& other) noexcept;
  ~tBufferInputStreamKernelModeSettings() override;
  tBufferInputStreamKernelModeSettings& operator=(const tBufferInputStreamKernelModeSettings&) = delete;

  // Null on an error status or when the copy cannot be made complete.
  nQXORB100::iCloneable* clone(int32_t& status) const override;
  void readExternal(nQXORB100::iObjectReader& reader, int32_t& status) override;
  void writeExternal(nQXORB100::iObjectWriter& writer, int32_t& status) const override;
  const char* getSupervisorClassName(nQXMDBG100::tStatus2& status) const override;

  void setAccessorDeployment(uint32_t deployment) noexcept { _accessorDeployment = deployment; }
  void setBufferUpdaterDispatcherName(const char* name, nQXMDBG100::tStatus2& status) noexcept;

  uint32_t getAccessorDeployment() const noexcept { return _accessorDeployment; }
  const char* getBufferUpdaterDispatcherName() const noexcept { return _dispatcherName.data(); }
  bool copyFailed() const noexcept { return _copyFailed; }

 private:
  uint32_t _accessorDeployment = 0;
  nQXORB100::tString _dispatcherName;
  bool _copyFailed = false;
};

class QXMSRL_API tBufferInputStreamUserModeSettings final : public nQXMRL100::tPrimitiveSettings {
  QXORB_CAST_MEMBERS(tBufferInputStreamUserModeSettings)

 public:
  static constexpr const char* kSupervisorClassName = "nQXMSRL100::tBufferInputStreamUserModeSupervisor";
  static constexpr uint32_t kNoPrimitiveID = 0xFFFFFFFF;

  tBufferInputStreamUserModeSettings() noexcept = default;
  // A copy whose name cannot be had holds "" and reports copyFailed().
  tBufferInputStreamUserModeSettings(const tBufferInputStreamUserModeSettings& other) noexcept;
  ~tBufferInputStreamUserModeSettings() override;
  tBufferInputStreamUserModeSettings& operator=(const tBufferInputStreamUserModeSettings&) = delete;

  nQXORB100::iCloneable* clone(int32_t& status) const override;
  void readExternal(nQXORB100::iObjectReader& reader, int32_t& status) override;
  void writeExternal(nQXORB100::iObjectWriter& writer, int32_t& status) const override;
  const char* getSupervisorClassName(nQXMDBG100::tStatus2& status) const override;

  void setKernelPrimitiveID(uint32_t id) noexcept { _kernelPrimitiveID = id; }
  void setEventMessagingEnabled(uint32_t enabled) noexcept { _eventMessaging = enabled; }
  void setDoneMessagesEnabled(uint32_t enabled) noexcept { _doneMessages = enabled; }
  void setErrorMessagesEnabled(uint32_t enabled) noexcept { _errorMessages = enabled; }
  void setPreReferenceTriggerAggregates(uint64_t count) noexcept { _preReferenceTriggerAggregates = count; }
  void setMirrorBufferSize(uint64_t aggregates) noexcept { _mirrorBufferSize = aggregates; }
  void setBehavior(uint32_t behavior) noexcept { _behavior = behavior; }
  void setSleepTime(uint32_t sleepTime) noexcept { _sleepTime = sleepTime; }
  void setOverwriteInMainBufferAllowed(uint32_t allowed) noexcept { _overwriteAllowed = allowed; }
  void setSampleAggregateSize(uint32_t bytes) noexcept { _sampleAggregateSize = bytes; }
  void setSampleAggregatesPerSecond(double rate) noexcept { _aggregatesPerSecond = rate; }
  void setMainBufferSize(uint64_t aggregates) noexcept { _mainBufferSize = aggregates; }
  void setContinuous(uint32_t continuous) noexcept { _continuous = continuous; }
  void setTotalAggregatesToAcquire(uint64_t total) noexcept { _totalAggregates = total; }
  void setAccessorDeployment(uint32_t deployment) noexcept { _accessorDeployment = deployment; }
  void setBufferUpdaterDispatcherName(const char* name, nQXMDBG100::tStatus2& status) noexcept;

  uint32_t getKernelPrimitiveID() const noexcept { return _kernelPrimitiveID; }
  uint32_t getEventMessagingEnabled() const noexcept { return _eventMessaging; }
  uint32_t getDoneMessagesEnabled() const noexcept { return _doneMessages; }
  uint32_t getErrorMessagesEnabled() const noexcept { return _errorMessages; }
  uint64_t getPreReferenceTriggerAggregates() const noexcept { return _preReferenceTriggerAggregates; }
  uint64_t getMirrorBufferSize() const noexcept { return _mirrorBufferSize; }
  uint32_t getBehavior() const noexcept { return _behavior; }
  uint32_t getSleepTime() const noexcept { return _sleepTime; }
  uint32_t getOverwriteInMainBufferAllowed() const noexcept { return _overwriteAllowed; }
  uint32_t getSampleAggregateSize() const noexcept { return _sampleAggregateSize; }
  double getSampleAggregatesPerSecond() const noexcept { return _aggregatesPerSecond; }
  uint64_t getMainBufferSize() const noexcept { return _mainBufferSize; }
  uint32_t getContinuous() const noexcept { return _continuous; }
  uint64_t getTotalAggregatesToAcquire() const noexcept { return _totalAggregates; }
  uint32_t getAccessorDeployment() const noexcept { return _accessorDeployment; }
  const char* getBufferUpdaterDispatcherName() const noexcept { return _dispatcherName.data(); }
  bool copyFailed() const noexcept { return _copyFailed; }

 private:
  uint32_t _kernelPrimitiveID = kNoPrimitiveID;
  uint32_t _eventMessaging = 0;
  uint32_t _doneMessages = 0;
  uint32_t _errorMessages = 0;
  uint64_t _preReferenceTriggerAggregates = 0;
  uint64_t _mirrorBufferSize = 0;
  uint32_t _behavior = 0;
  uint32_t _sleepTime = 0;
  uint32_t _overwriteAllowed = 0;
  uint32_t _sampleAggregateSize = 0;
  double _aggregatesPerSecond = 0.0;
  uint64_t _mainBufferSize = 0;
  uint32_t _continuous = 0;
  uint64_t _totalAggregates = 0;
  uint32_t _accessorDeployment = 0;
  nQXORB100::tString _dispatcherName;
  bool _copyFailed = false;
};

}  // namespace nQXMSRL100
