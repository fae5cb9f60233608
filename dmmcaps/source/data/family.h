#pragma once
// The four families whose records share data and functions.

#include <cstddef>
#include <cstdint>

namespace nQXDMMCAPS000::data {

enum class tFamily : uint32_t { kV22A = 0, kV31A = 1, kV31B = 2, kV31C = 3 };

inline constexpr size_t kFamilyCount = 4;

constexpr size_t columnOf(tFamily f) { return static_cast<size_t>(f); }

// The value of the family's column.
template <class T>
constexpr T byFamily(tFamily f, T v22a, T v31a, T v31b, T v31c) {
  switch (f) {
    case tFamily::kV22A:
      return v22a;
    case tFamily::kV31A:
      return v31a;
    case tFamily::kV31B:
      return v31b;
    case tFamily::kV31C:
      return v31c;
  }
  return v22a;
}

// Value of a "-1" in an unsigned field.
inline constexpr uint32_t kAbsentU32 = 0xFFFFFFFFu;

}  // namespace nQXDMMCAPS000::data
