#pragma once
// Device identities of the hardware-configuration tests: the byte b first and last.

#include <cstdint>

#include "qxpalu/tSSGUID.h"
#include "qxorb/tGUID.h"

namespace mhwcftest {

inline tSSGUID ssGUIDOf(uint8_t b) {
  tSSGUID guid{};
  guid.bytes[0] = b;
  guid.bytes[15] = b;
  return guid;
}

inline nQXORB100::tGUID guidOf(uint8_t b) { return nQXORB100::tGUID::fromBytes(ssGUIDOf(b).bytes); }

}  // namespace mhwcftest
