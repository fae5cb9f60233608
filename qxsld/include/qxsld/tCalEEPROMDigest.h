#pragma once
// The calibration-EEPROM digest: a 43-character base64 text (no padding) of
// the SHA-256 of the calibration data in a V31x device's EEPROM, read through
// the regi resource "CalEEPROM".
//
// The calibration area starts at entry 12 of the model's
// eepromAddressTable and is entry 31 (S) bytes long. The hashed message is
// its bytes [0, e47), [e33, e46) and [e2, S), in that order (eN: entry N),
// leaving out the bytes between the ranges.
//
// Only the four V31x products have a digest: 11712, 11728, 28886, 28938.

#include <cstdint>

#include "qxsld/export.h"
#include "qxmdbg/tStatus2.h"
#include "qxorb/tGUID.h"

namespace nQXSLD110 {

class QXSLD_API iCalEEPROMDigest {
 public:
  // Holds the 43 characters and their terminator.
  static constexpr uint32_t kTextCapacity = 45;

  static void* operator new(size_t size) noexcept;
  static void operator delete(void* p) noexcept;

  virtual ~iCalEEPROMDigest();
  // Writes the NUL-terminated text. Nothing on an error status, nothing
  // written on any failure; a capacity below kTextCapacity (or no text) gives
  // -52019 (-52003) before anything is read.
  virtual void computeDigest(char* text, uint32_t capacity, nQXMDBG100::tStatus2& status) = 0;

 protected:
  iCalEEPROMDigest() noexcept = default;
};

class QXSLD_API tCalEEPROMDigest final : public iCalEEPROMDigest {
 public:
  tCalEEPROMDigest(const nQXORB100::tGUID& device, uint32_t productNumber) noexcept
      : _device(device), _productNumber(productNumber) {}
  ~tCalEEPROMDigest() override;

  void computeDigest(char* text, uint32_t capacity, nQXMDBG100::tStatus2& status) override;

 private:
  nQXORB100::tGUID _device;
  uint32_t _productNumber;
};

class QXSLD_API tCalEEPROMDigestFactory {
 public:
  tCalEEPROMDigestFactory() noexcept = default;
  virtual ~tCalEEPROMDigestFactory();

  static bool hasDigest(uint32_t productNumber) noexcept;
  // A new digest object, which the caller deletes; null, with the status
  // unchanged, on an error status, for a product without a digest, or when
  // memory is short.
  iCalEEPROMDigest* createDigest(uint32_t productNumber, const nQXORB100::tGUID& device,
                                 nQXMDBG100::tStatus2& status) const noexcept;
};

}  // namespace nQXSLD110
