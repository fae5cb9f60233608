#pragma once
// tEEPROMController: access to a multimeter's calibration EEPROM through a
// private runtime of the driver framework holding the device's
// non-volatile-storage primitive. Every access is a control operation on that
// primitive; the controller keeps no image of its own:
//   257 write  {U16 address, U32 length, bytes}  to the primitive's copy and
//                                                 the device
//   258 read   {U16 address, U32 length}          from the copy
//   259 set    as 257                             the copy only, until flush
//   260 flush, 261 reload, 262 reload the signal processor's coefficients.
//
// 32-bit items are stored in the device's byte order: big-endian on V31x,
// little-endian on V22A (convertByteOrder). An access must end within the
// 65536-byte EEPROM (kEEPROMRangeExceeded, before anything is allocated or
// sent). Addresses of calibration constants come from the capability
// record's layout and address table; the family classes supply the
// arithmetic (computeConstantOffset, getAreaBaseAddress).
//
// Abstract, registered as "nQXSLD110::tEEPROMController"; the factory creates
// a family controller, and its user calls initialize once. Every operation
// with a status returns at once when the status holds an error. No locks: one
// device engine uses a controller at a time.

#include <bit>
#include <cstdint>

#include "qxsld/export.h"
#include "qxcommon/classRegistry.h"
#include "qxdmmcaps/tDMMCaps.h"
#include "qxmdbg/tStatus2.h"
#include "qxmrl/changeList.h"
#include "qxmrl/runtime.h"
#include "qxorb/tGUID.h"
#include "qxsld/tNonVolatileStoragePrimitiveSettings.h"

namespace nQXSLD110 {

// The typed operations copy host values byte for byte.
static_assert(std::endian::native == std::endian::little, "the EEPROM byte order assumes a little-endian host");

enum tEEPROMOperation : uint32_t {
  kEEPROMOpWrite = 257,
  kEEPROMOpRead = 258,
  kEEPROMOpSet = 259,
  kEEPROMOpFlush = 260,
  kEEPROMOpReload = 261,
  kEEPROMOpReloadSharcCalCoeffs = 262,
};

class QXSLD_API tEEPROMController : public virtual nQXORB100::tObject {
  QX_REGISTERED_ABSTRACT_CLASS(tEEPROMController)

 public:
  static constexpr uint32_t kEEPROMSize = 65536;

  // Releases what exists: the reservation, the primitive ID, the runtime and
  // the change list. Nothing is reported.
  ~tEEPROMController() override;

  virtual void writeU32(uint16_t address, uint32_t value, nQXMDBG100::tStatus2& status);
  virtual void writeI32(uint16_t address, int32_t value, nQXMDBG100::tStatus2& status);
  virtual void writeF32(uint16_t address, float value, nQXMDBG100::tStatus2& status);
  virtual void writeU8(uint16_t address, uint8_t value, nQXMDBG100::tStatus2& status);

  virtual void writeU32(uint16_t address, uint32_t count, const uint32_t* values, nQXMDBG100::tStatus2& status);
  virtual void writeI32(uint16_t address, uint32_t count, const int32_t* values, nQXMDBG100::tStatus2& status);
  virtual void writeF32(uint16_t address, uint32_t count, const float* values, nQXMDBG100::tStatus2& status);
  virtual void writeU8(uint16_t address, uint32_t count, const uint8_t* bytes, nQXMDBG100::tStatus2& status);

  virtual void writeMap(uint32_t area, uint32_t count, const uint8_t* bytes, nQXMDBG100::tStatus2& status);

  // A failed read stores 0 into the 32-bit forms' results and leaves the
  // 8-bit forms' storage as it was.
  virtual void getU32(uint16_t address, uint32_t* value, nQXMDBG100::tStatus2& status);
  virtual void getI32(uint16_t address, int32_t* value, nQXMDBG100::tStatus2& status);
  virtual void getF32(uint16_t address, float* value, nQXMDBG100::tStatus2& status);
  virtual void getU8(uint16_t address, uint8_t* value, nQXMDBG100::tStatus2& status);

  virtual void getU32(uint16_t address, uint32_t count, uint32_t* values, nQXMDBG100::tStatus2& status);
  virtual void getI32(uint16_t address, uint32_t count, int32_t* values, nQXMDBG100::tStatus2& status);
  virtual void getF32(uint16_t address, uint32_t count, float* values, nQXMDBG100::tStatus2& status);
  virtual void getU8(uint16_t address, uint32_t count, uint8_t* bytes, nQXMDBG100::tStatus2& status);

  virtual void getMap(uint32_t area, uint32_t count, uint8_t* bytes, nQXMDBG100::tStatus2& status);

  virtual void setU32(uint16_t address, uint32_t value, nQXMDBG100::tStatus2& status);
  virtual void setI32(uint16_t address, int32_t value, nQXMDBG100::tStatus2& status);
  virtual void setF32(uint16_t address, float value, nQXMDBG100::tStatus2& status);
  virtual void setU8(uint16_t address, uint8_t value, nQXMDBG100::tStatus2& status);

  virtual void setU32(uint16_t address, uint32_t count, const uint32_t* values, nQXMDBG100::tStatus2& status);
  virtual void setI32(uint16_t address, uint32_t count, const int32_t* values, nQXMDBG100::tStatus2& status);
  virtual void setF32(uint16_t address, uint32_t count, const float* values, nQXMDBG100::tStatus2& status);
  virtual void setU8(uint16_t address, uint32_t count, const uint8_t* bytes, nQXMDBG100::tStatus2& status);

  // Builds the private runtime with the device's storage primitive, reserves
  // it and reads the EEPROM layout version; a simulated device then uses the
  // record's default version instead (the read still happens).
  virtual void initialize(const nQXORB100::tGUID& device, nQXDMMCAPS000::tDMMCaps* caps, int32_t simulated,
                          nQXMDBG100::tStatus2& status);

  virtual void setMap(uint32_t area, uint32_t count, const uint8_t* bytes, nQXMDBG100::tStatus2& status);

  virtual void flush(nQXMDBG100::tStatus2& status);
  virtual void reload(nQXMDBG100::tStatus2& status);
  virtual void reloadSharcCalCoeffs(nQXMDBG100::tStatus2& status);

  // The address of a calibration item (section id, field id, selectors: mode,
  // range index, third coordinate). Sums wrap modulo 65536. 0 on an error.
  virtual uint16_t calculateAddress(uint32_t section, uint32_t field, uint32_t i, uint32_t j, uint32_t k,
                                    nQXMDBG100::tStatus2& status);
  // No range check here; computeConstantOffset refuses unknown versions.
  virtual void setMajorVersion(uint32_t version, nQXMDBG100::tStatus2& status);

  virtual void writeBytes(uint16_t address, uint32_t length, const uint8_t* bytes, nQXMDBG100::tStatus2& status);
  virtual void readBytes(uint16_t address, uint32_t length, uint8_t* buffer, nQXMDBG100::tStatus2& status);
  virtual void setBytes(uint16_t address, uint32_t length, const uint8_t* bytes, nQXMDBG100::tStatus2& status);

  // Reverses each whole 4-byte word when the device's byte order is not the
  // host's; trailing bytes of a length not a multiple of 4 are not touched.
  // Source and destination may be the same.
  virtual void convertByteOrder(uint32_t length, const void* source, void* destination);

  virtual uint16_t computeConstantOffset(uint32_t majorVersion, uint32_t section, uint32_t field, uint32_t i,
                                         uint32_t j, uint32_t k, nQXMDBG100::tStatus2& status) = 0;
  virtual uint16_t getAreaBaseAddress(uint32_t section, uint32_t field, uint32_t i, uint32_t j, uint32_t k) = 0;

  int32_t getMajorVersion() const noexcept { return _majorVersion; }
  int32_t isReserved() const noexcept { return _reserved; }
  uint32_t getRuntimePrimitiveID() const noexcept { return _runtimePrimitiveID; }
  const nQXDMMCAPS000::tDMMCaps* getCapabilityRecord() const noexcept { return _caps; }

 protected:
  tEEPROMController() noexcept = default;

  // The base address of an area the maps use: the external calibration area's
  // entry of the address table, or the one every other area shares. Needs
  // the capability record.
  uint16_t mapAddress(uint32_t area) const noexcept;

 private:
  tEEPROMController(const tEEPROMController&) = delete;
  tEEPROMController& operator=(const tEEPROMController&) = delete;

  // Operations 257 and 259.
  void sendBytes(uint32_t operation, uint16_t address, uint32_t length, const uint8_t* bytes,
                 nQXMDBG100::tStatus2& status);
  // Operations without data.
  void sendOperation(uint32_t operation, nQXMDBG100::tStatus2& status);
  // False, with the error set, when the runtime is missing or the access does
  // not end within the EEPROM.
  bool accessible(uint16_t address, uint64_t length, nQXMDBG100::tStatus2& status);
  void write32(uint32_t operation, uint16_t address, const void* value, nQXMDBG100::tStatus2& status);
  void read32(uint16_t address, void* value, nQXMDBG100::tStatus2& status);
  void write32Array(uint32_t operation, uint16_t address, uint32_t count, const void* values,
                    nQXMDBG100::tStatus2& status);
  void read32Array(uint16_t address, uint32_t count, void* values, nQXMDBG100::tStatus2& status);

  int32_t _simulated = 0;
  nQXMRL110::iRuntime* _runtime = nullptr;
  nQXMRL100::iRuntimeSpecificationChangeList* _changeList = nullptr;
  uint32_t _runtimePrimitiveID = 0xFFFFFFFF;
  tNonVolatileStoragePrimitiveSettings _storageSettings;
  int32_t _reserved = 0;
  int32_t _majorVersion = 0;
  nQXDMMCAPS000::tDMMCaps* _caps = nullptr;
  uint32_t _deviceByteOrder = 0;
  uint32_t _hostByteOrder = 0;
};

}  // namespace nQXSLD110
