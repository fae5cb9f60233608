#pragma once
// Devices as the system configuration API and the hardware configuration
// know them. A device registered as simulated is found by its alias like a
// real one (the session table and the device lookup run), and its driver
// client reports it simulated, which switches the session to simulation.
//
// The program links the two stand-ins (qxsysapi, qxmhwcfu).

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "qxmhwcf/testing.h"
#include "qxorb/tGUID.h"
#include "qxsysapi/testing.h"

namespace qxtest {

// The system configuration API's entry of a present device.
inline qxsysapi_test::tDevice systemDevice(const std::string& alias, uint32_t productNumber, const uint8_t* guid) {
  qxsysapi_test::tDevice device;
  device.alias = alias;
  device.productNumber = productNumber;
  std::copy(guid, guid + 16, device.guid);
  return device;
}

// A simulated device under one identity in both stand-ins, removed from
// both when it goes.
class tSimulatedDevice {
 public:
  tSimulatedDevice(const std::string& name, uint32_t productNumber, uint8_t identityByte) {
    for (uint8_t i = 0; i < 16; ++i) _bytes[i] = static_cast<uint8_t>(identityByte + i);
    _guid = nQXORB100::tGUID::fromBytes(_bytes);
    qxmhwcf_test::addDevice({_guid, name, productNumber, true});
    qxsysapi_test::tDevice device = systemDevice(name, productNumber, _bytes);
    device.simulated = true;
    qxsysapi_test::addDevice(device);
  }
  ~tSimulatedDevice() {
    qxmhwcf_test::removeDevice(_guid);
    std::vector<qxsysapi_test::tDevice> others = qxsysapi_test::devices();
    others.erase(std::remove_if(others.begin(), others.end(),
                                [this](const qxsysapi_test::tDevice& d) { return std::equal(_bytes, _bytes + 16, d.guid); }),
                 others.end());
    qxsysapi_test::setDevices(others);
  }
  tSimulatedDevice(const tSimulatedDevice&) = delete;
  tSimulatedDevice& operator=(const tSimulatedDevice&) = delete;

  const nQXORB100::tGUID& guid() const { return _guid; }

 private:
  uint8_t _bytes[16] = {};
  nQXORB100::tGUID _guid;
};

// `identityByte` makes the identity (bytes b, b+1, ...); devices alive at
// the same time need different ones.
inline tSimulatedDevice registerSimulatedDevice(const std::string& name, uint32_t productNumber,
                                                uint8_t identityByte = 0xC0) {
  return tSimulatedDevice(name, productNumber, identityByte);
}

}  // namespace qxtest
