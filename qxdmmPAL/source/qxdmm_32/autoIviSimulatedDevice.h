#pragma once
// A simulated session's device in the configuration store: a product object
// of the session's model, marked as an IVI simulation and named by the
// store, so that the driver framework and the calibration service find the
// device like a real one. Removed again when the session closes.
//
// The entry keeps the storage session it created the object on until the
// object is removed: the removal then needs no allocation and cannot leave
// the object in the store when memory runs short at close.

#include <cstdint>

#include "qxmdbg/tStatus2.h"
#include "qxmhwcf/storageSession.h"
#include "qxorb/tGUID.h"
#include "qxstd/String.h"

namespace qxdmmPAL {

class tAutoIviSimulatedDevice {
 public:
  // The store's class of device names.
  static constexpr uint32_t kDeviceNameClass = 14798;
  // The product the plug-in falls back on when it reads it from a device.
  static constexpr uint32_t kDefaultProductNumber = 11728;

  // With `useGivenProduct` the product is `productNumber`; otherwise the one
  // of the existing device named `name` (`defaultProductNumber` when that
  // cannot be read). A product the store has no class for gives
  // `statusIfNoClass` (0: no error). A failure leaves nothing in the store.
  tAutoIviSimulatedDevice(uint32_t productNumber, bool useGivenProduct, uint32_t defaultProductNumber,
                          int32_t statusIfNoClass, const wchar_t* name, nQXMDBG100::tStatus2& status) noexcept;
  ~tAutoIviSimulatedDevice() {
    nQXMDBG100::tStatus2 ignored;
    remove(ignored);
  }
  tAutoIviSimulatedDevice(const tAutoIviSimulatedDevice&) = delete;
  tAutoIviSimulatedDevice& operator=(const tAutoIviSimulatedDevice&) = delete;

  // Deletes the store object and releases the storage session; a failed
  // deletion is merged into `status` (the entry is gone all the same).
  // Frees the name.
  void remove(nQXMDBG100::tStatus2& status) noexcept;
  // The object's identity; all zero when the status holds an error.
  nQXORB100::tGUID copyDeviceGuid(const nQXMDBG100::tStatus2& status) const noexcept;
  // The name the store generated.
  const qxstd::wstring& name() const noexcept { return _name; }

 private:
  qxstd::wstring _name;
  nQXORB100::tGUID _identity;
  nQXMS100::tStorageSession* _session = nullptr;
};

}  // namespace qxdmmPAL
