#pragma once
// tRegiNamedResource: one named resource of one device's regi service (such
// as "CalEEPROM"), read and written as byte ranges with fixed access modes,
// through its own tRegiProxy. Construction builds the proxy, which queries and
// checks the driver's marshal version.
//
// Access masks (bit 0 first flag, bit 1 second, bit 2 third; the proxy
// converts them for marshal version 3): readAll and writeAll 7,
// readCalibration 5, writeWithFlag 4 when the flag is 1, else 0.
//
// The byte-range operations move as many bytes as the caller's byte vector
// holds; the count argument of the reads is not consulted. A vector longer
// than 32 bits can count gives kRegiLengthTooLarge and the command is sent
// with length 0. Every operation does nothing on an error status. A resource
// belongs to one caller at a time.

#include <cstddef>
#include <cstdint>

#include "qxsld/export.h"
#include "qxmdbg/tStatus2.h"
#include "qxorb/tGUID.h"
#include "qxstd/String.h"
#include "qxsld/tRegiProxy.h"

namespace nQXSLD110 {

// A caller's byte vector: `size` bytes at `data`.
struct tByteVector {
  uint8_t* data;
  size_t size;
};
struct tConstByteVector {
  const uint8_t* data;
  size_t size;
};

class QXSLD_API iRegiNamedResource {
 public:
  virtual ~iRegiNamedResource();

  virtual void setValue(uint32_t a, nQXMDBG100::tStatus2& status) = 0;
  virtual void setValues(uint32_t a, uint32_t b, uint32_t c, nQXMDBG100::tStatus2& status) = 0;
  virtual void writeAll(uint32_t offset, tConstByteVector bytes, nQXMDBG100::tStatus2& status) = 0;
  virtual void writeWithFlag(uint32_t offset, tConstByteVector bytes, int32_t flag, nQXMDBG100::tStatus2& status) = 0;
  virtual void readAll(uint32_t offset, uint32_t count, tByteVector buffer, nQXMDBG100::tStatus2& status) = 0;
  virtual void readCalibration(uint32_t offset, uint32_t count, tByteVector buffer, nQXMDBG100::tStatus2& status) = 0;
  // 0 on an error status.
  virtual uint32_t queryValue(nQXMDBG100::tStatus2& status) = 0;

 protected:
  iRegiNamedResource() noexcept = default;
};

class QXSLD_API tRegiNamedResource final : public iRegiNamedResource {
 public:
  // The name is copied; -50352 when it cannot be.
  tRegiNamedResource(const nQXORB100::tGUID& device, const char* name, nQXMDBG100::tStatus2& status) noexcept;
  ~tRegiNamedResource() override;

  static constexpr int32_t kMaskAll = 7;
  static constexpr int32_t kMaskCalibration = 5;
  static constexpr int32_t kMaskFlag = 4;

  // Command 0x122BD205 (name, a).
  void setValue(uint32_t a, nQXMDBG100::tStatus2& status) override;
  // Command 0x122BD212 (name, a, b, c).
  void setValues(uint32_t a, uint32_t b, uint32_t c, nQXMDBG100::tStatus2& status) override;
  // Command 0x122BD208.
  void writeAll(uint32_t offset, tConstByteVector bytes, nQXMDBG100::tStatus2& status) override;
  void writeWithFlag(uint32_t offset, tConstByteVector bytes, int32_t flag, nQXMDBG100::tStatus2& status) override;
  // Command 0x122BD209.
  void readAll(uint32_t offset, uint32_t count, tByteVector buffer, nQXMDBG100::tStatus2& status) override;
  void readCalibration(uint32_t offset, uint32_t count, tByteVector buffer, nQXMDBG100::tStatus2& status) override;
  // Command 0x122BD20E (name).
  uint32_t queryValue(nQXMDBG100::tStatus2& status) override;

 private:
  void write(uint32_t offset, tConstByteVector bytes, int32_t mask, nQXMDBG100::tStatus2& status) noexcept;
  void read(uint32_t offset, tByteVector buffer, int32_t mask, nQXMDBG100::tStatus2& status) noexcept;

  tRegiProxy _proxy;
  qxstd::string _name;
};

}  // namespace nQXSLD110
