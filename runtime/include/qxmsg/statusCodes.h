#pragma once
// The status-code range table: it moves the negative codes of the lower
// layers into the driver's IVI error range and classifies a code by the layer
// it comes from.
//
// Seven rows {low, high, base, kind} are read as 14 virtual entries: entry 2i
// is row i; entry 2i+1 its mirrored warning range {-high, -low,
// high - base - low} (32-bit wrap-around). Kinds: 0 IVI and VISA codes,
// 1 to 5 the rows' layers, 6 a code no table knows.

#include <cstdint>

inline constexpr int32_t kStatusKindIvi = 0;
inline constexpr int32_t kStatusKindUnknown = 6;

// Fills the outputs of entry 0..13 and returns true; any other index writes
// nothing and returns false. `kind` may be null.
bool getErrorRangeRow(uint32_t index, int32_t& low, int32_t& high, uint32_t& base, int32_t* kind) noexcept;

// code + base - high for the first entry whose [low, high] holds the code;
// any other code unchanged.
int32_t rebaseStatusCode(int32_t code) noexcept;

// The inverse: code - base + high for the first entry whose re-based range
// holds the code; any other code unchanged.
int32_t unrebaseStatusCode(int32_t code) noexcept;

// 0 for the IVI and VISA families (bits 16..30 equal to 0x3FFA, 0x3FFC or
// 0x3FFF), else the kind of the first entry that holds the code, else 6.
int32_t classifyStatusCode(int32_t code) noexcept;
