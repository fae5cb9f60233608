#pragma once
// The platform layer's 16-byte identity of a configuration object.

#include <cstdint>
#include <cstring>

struct tSSGUID {
  uint8_t bytes[16];

  static tSSGUID fromBytes(const void* source) noexcept {
    tSSGUID guid;
    std::memcpy(guid.bytes, source, sizeof guid.bytes);
    return guid;
  }
  bool operator==(const tSSGUID& other) const noexcept = default;
};
