#pragma once
// Status codes of the route services.

#include <cstdint>

namespace nQXMRU230 {

inline constexpr int32_t kMemoryFull = -50352;
// The blob is no complete zlib stream, or bytes follow the stream.
inline constexpr int32_t kTopographyCorrupt = -243001;
// The blob expands to another length than its size word says.
inline constexpr int32_t kTopographySizeMismatch = -243002;
// The expanded topography is not laid out as a topography, or the size word
// is beyond what a topography can need.
inline constexpr int32_t kTopographyMalformed = -243003;
// A clean-up names an expansion the decompressor did not hand out, or one
// already cleaned up.
inline constexpr int32_t kTopographyUnknownExpansion = -243004;

// A specifier compiled before it was initialized.
inline constexpr int32_t kNotInitialized = -243010;

}  // namespace nQXMRU230
