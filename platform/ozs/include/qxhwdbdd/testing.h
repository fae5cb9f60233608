#pragma once
// What the hardware-database classes' InitializeInstance leaves in a new
// object, so tests can tell a value set by a plug-in from a default. Never
// included by product code.

#include <cstdint>

#include "ozs/records.h"

namespace qxhwdbdd_test {

// Every 64-bit integer property.
inline constexpr int64_t kDefaultInteger = 7;
// Every blob property (four bytes, no terminator).
inline constexpr char kDefaultBlob[4] = {'h', 'w', 'd', 'b'};
// instanceGUID of every new object.
inline constexpr OzsGUID kMarkerInstanceGUID = {
    {0x4D, 0x41, 0x52, 0x4B, 0x4D, 0x41, 0x52, 0x4B, 0x4D, 0x41, 0x52, 0x4B, 0x4D, 0x41, 0x52, 0x4B}};

}  // namespace qxhwdbdd_test
