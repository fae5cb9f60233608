#pragma once
// Settings of the scan-list controller primitive: the scan-list words the
// device's sequencer runs, with the device identity, the primitive's
// identifier, the generated files' version and five measurement words.
// Registered as "nQXSLD110::tScanListControllerPrimitiveSettings"; its
// supervisor reads the serialized form:
//   base part, U32 N, N x U16 words, U32 reserved word, GUID, identifier,
//   U32 gen-files version, U32 optimize switching, 3 x U32 MRZ,
//   U32 first-ohms offset.
//
// The word array grows to exactly the count it must hold and never shrinks.
// When it cannot be allocated the list is left empty (count and capacity 0).
// Only setScanList looks at the status; the other setters and the getters
// act whatever it holds.

#include <cstdint>

#include "qxsld/export.h"
#include "qxcommon/classRegistry.h"
#include "qxmdbg/tStatus2.h"
#include "qxmrl/identifiers.h"
#include "qxmrl/primitiveSettings.h"
#include "qxorb/tGUID.h"

namespace nQXSLD110 {

class QXSLD_API tScanListControllerPrimitiveSettings final : public nQXMRL100::tPrimitiveSettings {
  QX_REGISTERED_CLASS(tScanListControllerPrimitiveSettings)

 public:
  static constexpr const char* kSupervisorClassName = "nQXSLD110::tScanListControllerPrimitiveSupervisor";

  tScanListControllerPrimitiveSettings() noexcept = default;
  // A copy whose array cannot be allocated holds an empty list and reports
  // copyFailed().
  tScanListControllerPrimitiveSettings(const tScanListControllerPrimitiveSettings& other) noexcept;
  // When the array cannot grow, the list is left empty and nothing else is
  // copied.
  tScanListControllerPrimitiveSettings& operator=(const tScanListControllerPrimitiveSettings& other) noexcept;
  ~tScanListControllerPrimitiveSettings() override;

  // Null on an error status; null with -50352 when the copy cannot be made.
  nQXORB100::iCloneable* clone(int32_t& status) const override;
  void readExternal(nQXORB100::iObjectReader& reader, int32_t& status) override;
  void writeExternal(nQXORB100::iObjectWriter& writer, int32_t& status) const override;
  const char* getSupervisorClassName(nQXMDBG100::tStatus2& status) const override;

  void setScanList(const uint16_t* words, uint32_t count, nQXMDBG100::tStatus2& status);
  void setGenFilesVersion(uint32_t version, nQXMDBG100::tStatus2& status);
  uint32_t getGenFilesVersion(nQXMDBG100::tStatus2& status) const;
  void setOptimizeSwitching(uint32_t optimize, nQXMDBG100::tStatus2& status);
  uint32_t getOptimizeSwitching(nQXMDBG100::tStatus2& status) const;
  void setMRZ(uint32_t mode, uint32_t range, uint32_t inputImpedance, nQXMDBG100::tStatus2& status);
  void getMRZ(uint32_t& mode, uint32_t& range, uint32_t& inputImpedance, nQXMDBG100::tStatus2& status) const;
  void setFirstOhmsOffset(uint32_t offset, nQXMDBG100::tStatus2& status);
  uint32_t getFirstOhmsOffset(nQXMDBG100::tStatus2& status) const;
  void setDeviceGUID(const nQXORB100::tGUID& device, nQXMDBG100::tStatus2& status);
  const nQXORB100::tGUID& getDeviceGUID(nQXMDBG100::tStatus2& status) const;
  void setIdentifier(const nQXMRL100::tGeneralIdentifier& identifier, nQXMDBG100::tStatus2& status);
  nQXMRL100::tGeneralIdentifier getIdentifier(nQXMDBG100::tStatus2& status) const;

  uint32_t getScanListCount() const noexcept { return _count; }
  uint32_t getScanListCapacity() const noexcept { return _capacity; }
  const uint16_t* getScanListWords() const noexcept { return _words; }
  bool copyFailed() const noexcept { return _copyFailed; }

 private:
  // Makes room for exactly `count` words when the array is smaller; false
  // (list emptied) when that fails. `status` may be null.
  bool reserveWords(uint32_t count, int32_t* status) noexcept;
  void copyFieldsFrom(const tScanListControllerPrimitiveSettings& other) noexcept;

  uint16_t* _words = nullptr;
  uint32_t _count = 0;
  uint32_t _capacity = 0;
  uint32_t _reservedWord = 0xFFFFFFFF;
  nQXORB100::tGUID _deviceGUID;
  nQXMRL100::tGeneralIdentifier _identifier;
  uint32_t _genFilesVersion = 0;
  uint32_t _optimizeSwitching = 0;
  uint32_t _mrz[3] = {0, 0, 0};
  uint32_t _firstOhmsOffset = 0;
  bool _copyFailed = false;
};

}  // namespace nQXSLD110
