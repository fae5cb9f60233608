#pragma once
// tRegiProxy: the user-mode side of a device kernel driver's regi service,
// which keeps named resources such as the calibration EEPROM image
// ("CalEEPROM"). Every command packs its arguments into control parameter
// blocks and goes through nQXMRL120::tDriverBroker::controlDriver. The
// meaning of the arguments named a, b and c and of most results is the
// kernel driver's; the proxy fixes codes, argument order and block layout.
//
// Construction asks the driver for its marshal version and checks it
// (checkDriverCompatibility). For drivers of marshal version 3 the access
// mode of the read and write commands is a three-flag mask (bit 0 first flag,
// bit 1 second, bit 2 third) that the proxy converts: a read sends 1 when the
// second flag is set, else 0; a write sends 1 for the first flag plus 2 for
// the third. Other versions receive the mask as it is.
//
// Every command does nothing on an error status and then returns 0, except
// command207 and command21B, which return 0xFFFFFFFF. A block that cannot be
// allocated gives -50352 and the command is not sent. Results of commands
// that fail are 0. Text results are copied into the caller's `size` bytes,
// always terminated: a null destination gives -52003, a size below 1 -52005
// (neither is sent), a longer text is cut to fit with -52019. The entry list
// of command21E goes into arrays of `capacity` entries: null arrays give
// -52003 (not sent), a count above the capacity or above 64 gives -52019 and
// writes nothing.
//
// A proxy belongs to one caller at a time.

#include <cstdint>

#include "qxsld/export.h"
#include "qxmdbg/tStatus2.h"
#include "qxorb/tGUID.h"

namespace nQXSLD110 {

class QXSLD_API tRegiProxy {
 public:
  // The largest entry list a driver can answer in command21E's block.
  static constexpr uint32_t kMaxEntries = 64;

  tRegiProxy(const nQXORB100::tGUID& device, nQXMDBG100::tStatus2& status) noexcept;
  virtual ~tRegiProxy();
  tRegiProxy(const tRegiProxy&) = delete;
  tRegiProxy& operator=(const tRegiProxy&) = delete;

  // Command 0x122BD204: the driver's marshal version.
  uint32_t queryMarshalVersion(nQXMDBG100::tStatus2& status) noexcept;
  // The version construction found (0 after a failed query); -1 when the
  // proxy could not keep it.
  int32_t getMarshalVersion() const noexcept { return _marshalVersion != nullptr ? *_marshalVersion : -1; }

  // Commands 0x122BD2xx, named by their code, in slot order.
  virtual void command205(const char* name, uint32_t a, nQXMDBG100::tStatus2& status);
  virtual void command211(const char* name, uint32_t a, nQXMDBG100::tStatus2& status);
  virtual void command212(const char* name, uint32_t a, uint32_t b, uint32_t c, nQXMDBG100::tStatus2& status);
  virtual void command213(const char* name, uint32_t a, nQXMDBG100::tStatus2& status);
  virtual void command20F(const char* name, uint32_t a, int32_t mode, nQXMDBG100::tStatus2& status);
  virtual void command21C(const char* name, uint32_t a, uint64_t b, int32_t mode, nQXMDBG100::tStatus2& status);
  virtual void command210(const char* name, uint32_t a, int32_t mode, nQXMDBG100::tStatus2& status);
  virtual void command21D(const char* name, uint32_t a, uint64_t b, int32_t mode, nQXMDBG100::tStatus2& status);
  virtual void command206(const char* name, uint32_t a, uint32_t b, int32_t mode, nQXMDBG100::tStatus2& status);
  virtual void command21A(const char* name, uint32_t a, uint64_t b, uint64_t c, int32_t mode,
                          nQXMDBG100::tStatus2& status);
  virtual uint32_t command207(const char* name, int32_t a, int32_t mode, nQXMDBG100::tStatus2& status);
  virtual uint64_t command21B(const char* name, int32_t a, uint64_t b, int32_t mode, nQXMDBG100::tStatus2& status);
  // The entry count n; kinds[0..n-1] and values[0..n-1] receive the entries.
  virtual uint32_t command21E(const char* name, int32_t a, uint8_t* kinds, uint64_t* values, uint32_t capacity,
                              nQXMDBG100::tStatus2& status);
  // Writes `length` bytes into the named resource from `offset` on.
  virtual void command208(const char* name, uint32_t offset, uint32_t length, const uint8_t* bytes, int32_t mode,
                          nQXMDBG100::tStatus2& status);
  // Reads `length` bytes of the named resource from `offset` on.
  virtual void command209(const char* name, uint32_t offset, uint32_t length, uint8_t* buffer, int32_t mode,
                          nQXMDBG100::tStatus2& status);
  virtual uint32_t command20E(const char* name, nQXMDBG100::tStatus2& status);
  virtual uint32_t command20A(nQXMDBG100::tStatus2& status);
  virtual uint32_t command20B(nQXMDBG100::tStatus2& status);
  virtual uint32_t command214(nQXMDBG100::tStatus2& status);
  virtual void command20C(int32_t size, char* destination, nQXMDBG100::tStatus2& status);
  virtual void command20D(int32_t size, char* destination, nQXMDBG100::tStatus2& status);
  virtual void command215(int32_t size, char* destination, nQXMDBG100::tStatus2& status);

  struct tArguments;

 private:
  void initializeMarshalVersion(nQXMDBG100::tStatus2& status) noexcept;
  uint32_t convertMode(int32_t mask, bool read) const noexcept;
  uint64_t run(uint32_t code, const tArguments& arguments, nQXMDBG100::tStatus2& status) noexcept;

  nQXORB100::tGUID _device;
  int32_t* _marshalVersion = nullptr;
};

}  // namespace nQXSLD110
