#pragma once
// Hardware configuration: what the configuration store knows of a device.
//
//   tMHWConfiguration* c = tMHWConfiguration::initialize(L"Dev1", 0, status);
//   if (status.isNotFatal())
//     c->getDeviceConfiguration().getProductNumber(guid, productNumber, status);
//   if (c != nullptr) tMHWConfiguration::finalize(c, otherStatus);
//
// The store is a table of devices {GUID, name, product number, simulation
// mark} that tests fill (qxmhwcf/testing.h). Every call reads the table as it
// is at that moment. All operations are thread-safe.

#include <cstdint>

#include "qxmdbg/tStatus2.h"
#include "qxmhwcf/export.h"
#include "qxorb/tGUID.h"

namespace nQXMHWCF100 {

// No device of that name in the store.
inline constexpr int32_t kUnknownDeviceName = -241001;
// No device of that identity in the store.
inline constexpr int32_t kUnknownDevice = -241002;

class QXMHWCF_API tDeviceConfiguration {
 public:
  // The product number of the device with that identity; kUnknownDevice when
  // the store has none. Nothing on an error status.
  void getProductNumber(const nQXORB100::tGUID& device, uint32_t& productNumber,
                        nQXMDBG100::tStatus2& status) const noexcept;
};

// The saved signal-conditioning chassis and their communication. The store
// has none unless a test adds some (qxmhwcf/testing.h).
class QXMHWCF_API tKVELConfiguration {
 public:
  // Writes up to `capacity` chassis numbers and returns how many are saved.
  uint32_t getSavedKVELChassis(uint32_t* chassis, uint32_t capacity, nQXMDBG100::tStatus2& status) const noexcept;
  // The identity of the device that talks to the chassis; kUnknownDevice
  // for an unknown chassis.
  void getChassisCommunicator(uint32_t chassis, nQXORB100::tGUID& communicator,
                              nQXMDBG100::tStatus2& status) const noexcept;
  // The chassis's communication mode (0 or 1 for the two paths).
  int32_t getKVELCommMode(uint32_t chassis, nQXMDBG100::tStatus2& status) const noexcept;
};

class QXMHWCF_API tMHWConfiguration {
 public:
  // Opens the configuration of the whole system. Null with -50352 when
  // memory is short, and on an error status.
  static tMHWConfiguration* initialize(uint32_t flags, nQXMDBG100::tStatus2& status) noexcept;
  // Opens the configuration of the named device (`flags` is 0). Null with
  // kUnknownDeviceName when the store has no device of that name (compared
  // after widening the stored name in the current locale), with -50352 when
  // memory is short, and on an error status.
  static tMHWConfiguration* initialize(const wchar_t* deviceName, uint32_t flags,
                                       nQXMDBG100::tStatus2& status) noexcept;
  // Closes and frees a configuration of initialize; null is accepted. Runs
  // whatever the status holds.
  static void finalize(tMHWConfiguration* configuration, nQXMDBG100::tStatus2& status) noexcept;

  tDeviceConfiguration& getDeviceConfiguration() noexcept { return _device; }
  tKVELConfiguration& getKVELConfiguration() noexcept { return _kvel; }

 private:
  tMHWConfiguration() noexcept = default;
  ~tMHWConfiguration() = default;

  tDeviceConfiguration _device;
  tKVELConfiguration _kvel;
};

}  // namespace nQXMHWCF100
