#pragma once
// The device table, read by the other stand-ins (the driver framework finds a
// device's product number, name and simulation mark here). Product code uses
// tMHWConfiguration instead.

#include <cstdint>

#include "qxmhwcf/export.h"
#include "qxorb/tGUID.h"
#include "qxorb/tString.h"

namespace nQXMHWCF100::store {

struct tDeviceInfo {
  uint32_t productNumber;
  bool simulated;
};

// 0 and the device's entry; kUnknownDevice when the table has no such
// identity. `name` (may be null) receives the device's name; -50352 when it
// cannot be stored.
QXMHWCF_API int32_t findDevice(const nQXORB100::tGUID& device, tDeviceInfo& info, nQXORB100::tString* name) noexcept;

// Told the identity of every device that leaves the table (deleted through a
// storage writer, or removed by a test), after the table's lock is released,
// so that a stand-in can forget what it keeps of the device.
using tRemovalListener = void (*)(const nQXORB100::tGUID& device) noexcept;
// A listener is told while it is added; a library removes its own before it
// is unloaded. Adding one twice tells it once.
QXMHWCF_API void addRemovalListener(tRemovalListener listener) noexcept;
QXMHWCF_API void removeRemovalListener(tRemovalListener listener) noexcept;

}  // namespace nQXMHWCF100::store
