#pragma once
// Status codes of the DMA and buffer-stream services. Codes they report
// themselves carry the component "qxmsrlu".

#include <cstdint>

namespace nQXMSDR100 {

inline constexpr int32_t kMemoryFull = -50352;
// A DMA configuration block holds no room for another attribute, or a 32-bit
// attribute index lies beyond its capacity.
inline constexpr int32_t kConfigBlockFull = -244001;

}  // namespace nQXMSDR100
