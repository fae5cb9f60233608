#pragma once
// Test control of the system configuration API. Never included by product code.
//
// The configuration is a list of devices that tests (and the host program)
// set. Each device answers the properties of its fields:
//   0x1024000 present (bool), 0x12000000 yields to another match (bool),
//   0x1022000 identity (GUID, absent unless hasGUID), 0x1002000 composition
//   flag and 0x1018000, 0x1019000, 0x101A000 identity parts (integers, absent
//   unless hasParts), 0x103E000 product number (or, with
//   productAsLegacyProperty, only 0x1005000), 0x1009000 simulated (bool),
//   0x1007000 serial number (text).

#include <cstdint>
#include <string>
#include <vector>

#include "qxsysapi/sysapi.h"

namespace qxsysapi_test {

struct tDevice {
  std::string alias;
  bool present = true;
  bool yields = false;
  bool hasGUID = true;
  uint8_t guid[16] = {};
  bool hasParts = false;
  uint32_t compositionFlag = 1;
  uint32_t parts[3] = {};
  uint32_t productNumber = 0;
  bool productAsLegacyProperty = false;
  bool simulated = false;
  std::string serialNumber;
};

QXSYSAPI_API void setDevices(const std::vector<tDevice>& devices);
QXSYSAPI_API void addDevice(const tDevice& device);
QXSYSAPI_API std::vector<tDevice> devices();

// The next `times` calls of the operation answer `result` and do nothing
// else: qxsysInstantiateFramework3, findHardware, or a read of `property`.
QXSYSAPI_API void failInstantiation(qxsys::tResult result, uint32_t times = 1);
QXSYSAPI_API void failFindHardware(qxsys::tResult result, uint32_t times = 1);
QXSYSAPI_API void failProperty(uint32_t property, qxsys::tResult result, uint32_t times = 1);
// Instantiation gives a null framework with result 0 (once).
QXSYSAPI_API void instantiateNullFramework();
// Each instantiation waits this long before it answers.
QXSYSAPI_API void setInstantiationDelay(uint32_t milliseconds);
// Clears the devices, the injections and the delay.
QXSYSAPI_API void reset();

struct tCounters {
  uint64_t instantiations;
  uint64_t searches;
  int64_t liveObjects;
};
QXSYSAPI_API tCounters counters();
// The framework list of the last instantiation and the search path of the
// last search, as UTF-8.
QXSYSAPI_API std::string lastFrameworkList();
QXSYSAPI_API std::string lastSearchPath();

}  // namespace qxsysapi_test
