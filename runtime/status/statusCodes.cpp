/*
 * Moves status codes between their own number ranges and a packed range below a base, and back,
 * and sorts codes into kinds. All three walk the same rows and take the first match. Each table
 * entry serves as two rows: an even index gives it as written, the odd one after it gives the
 * mirrored positive range.
 */
#include "qxmsg/statusCodes.h"

#include <iterator>

namespace {

struct tErrorRange {
  int32_t low;
  int32_t high;
  uint32_t base;
  int32_t kind;
};

// clang-format off
constexpr tErrorRange kErrorRanges[] = {
    {-223899, -223800, 0xBFFA47FF, 1},
    {-224699, -224600, 0xBFFA479B, 1},
    {-201023, -200000, 0xBFFA4BFF, 2},
    { -51023,  -50000, 0xBFFA67FF, 3},
    { -89999,  -88000, 0xBFFA6FFF, 2},
    { -10999,  -10000, 0xBFFA63FF, 4},
    {-309799, -309700, 0xBFFA7064, 5},
};
// clang-format on

constexpr uint32_t kEntryCount = 2 * std::size(kErrorRanges);

// Arithmetic is done unsigned, where wrapping is defined, and turned back at the end.
int32_t wrap(uint32_t value) { return static_cast<int32_t>(value); }
uint32_t bits(int32_t value) { return static_cast<uint32_t>(value); }

}  // namespace

bool getErrorRangeRow(uint32_t index, int32_t& low, int32_t& high, uint32_t& base, int32_t* kind) noexcept {
  if (index >= kEntryCount) return false;
  const tErrorRange& row = kErrorRanges[index / 2];
  if (index % 2 == 0) {
    low = row.low;
    high = row.high;
    base = row.base;
  } else {
    low = wrap(0u - bits(row.high));
    high = wrap(0u - bits(row.low));
    // Chosen so that a mirrored code maps to the negated result: for the first entry it is 99 -
    // 0xBFFA47FF = 0x4005B864, the negative of 0xBFFA479C, which -223899 maps to.
    base = bits(row.high) - row.base - bits(row.low);
  }
  if (kind != nullptr) *kind = row.kind;
  return true;
}

int32_t rebaseStatusCode(int32_t code) noexcept {
  int32_t low = 0;
  int32_t high = 0;
  uint32_t base = 0;
  for (uint32_t i = 0; getErrorRangeRow(i, low, high, base, nullptr); ++i) {
    // `high` lands on `base` and lower codes below it: -223800 gives 0xBFFA47FF, -223899 gives
    // 0xBFFA479C.
    if (low <= code && code <= high) return wrap(bits(code) + base - bits(high));
  }
  return code;
}

int32_t unrebaseStatusCode(int32_t code) noexcept {
  int32_t low = 0;
  int32_t high = 0;
  uint32_t base = 0;
  for (uint32_t i = 0; getErrorRangeRow(i, low, high, base, nullptr); ++i) {
    // The packed range is as wide as the original one and ends at `base`.
    int32_t first = wrap(base - (bits(high) - bits(low)));
    int32_t last = wrap(base);
    if (first <= code && code <= last) return wrap(bits(code) - base + bits(high));
  }
  return code;
}

int32_t classifyStatusCode(int32_t code) noexcept {
  // The mask drops the sign bit, so 0xBFFA47FF and 0x3FFA47FF are in one family.
  uint32_t family = bits(code) & 0x7FFF0000u;
  if (family == 0x3FFA0000u || family == 0x3FFC0000u || family == 0x3FFF0000u) return kStatusKindIvi;
  int32_t low = 0;
  int32_t high = 0;
  uint32_t base = 0;
  int32_t kind = 0;
  for (uint32_t i = 0; getErrorRangeRow(i, low, high, base, &kind); ++i) {
    if (low <= code && code <= high) return kind;
  }
  return kStatusKindUnknown;
}
