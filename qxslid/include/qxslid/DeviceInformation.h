#pragma once
// What the system configuration knows of a device found by alias, and the
// driver's lookup. A failed lookup gives all zero.

#include <cstdint>

#include "qxorb/tGUID.h"
#include "qxrt/deviceInformationRetriever.h"

namespace qxslid {

struct DeviceInformation {
  nQXORB100::tGUID identity;
  int32_t productNumber;
  uint8_t simulated;
  uint32_t serialNumber;
};

// The driver's retriever: frameworks "qxdmmscx,kaptrix", 0xBFFA4000 for an
// alias that names no device.
SystemAPIDeviceInformationRetriever& driverDeviceRetriever() noexcept;

}  // namespace qxslid
