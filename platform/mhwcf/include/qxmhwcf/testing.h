#pragma once
// Test control of the hardware configuration. Never included by product code.

#include <cstdint>
#include <string>
#include <vector>

#include "qxmhwcf/export.h"
#include "qxorb/tGUID.h"

namespace qxmhwcf_test {

struct tDevice {
  nQXORB100::tGUID guid;
  std::string name;
  uint32_t productNumber;
  bool simulated;  // the IVI-simulation mark
};

// Adds a device, or replaces the entry with the same identity.
QXMHWCF_API void addDevice(const tDevice& device);
QXMHWCF_API void removeDevice(const nQXORB100::tGUID& guid);
QXMHWCF_API void clearDevices();
QXMHWCF_API std::vector<tDevice> devices();

// Configurations opened by initialize and not yet finalized.
QXMHWCF_API int openConfigurations();

// Storage sessions (qxmhwcf/storageSession.h) handed out and not yet
// released, and all sessions ever handed out.
QXMHWCF_API int openSessions();
QXMHWCF_API uint64_t sessionsOpened();

}  // namespace qxmhwcf_test
