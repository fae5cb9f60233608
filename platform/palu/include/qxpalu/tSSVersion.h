#pragma once
// Packed version of the package system: major (bits 31-24), minor (23-20),
// update (19-16), phase (15-12) and build (11-0), compared as one unsigned
// number.
//
// Text form (toString):
//   phase 0 and build 0      "M.m.u"            0x01100000 -> "1.1.0"
//   phase 4, 8, 10, 12       "M.m.u" letter build, the letters d, a, b, f
//                                                0x1650C039 -> "22.5.0f57"
//   any other phase          "M.m.u" "p" phase "." build
//                                                0x01101005 -> "1.1.0p1.5"

#include <compare>
#include <cstdint>

#include "qxpalu/export.h"

class QXPALU_API tSSVersion {
 public:
  // Holds the longest text, "255.15.15p15.4095", and its terminator.
  struct tText {
    char text[24];
    const char* c_str() const noexcept { return text; }
  };

  constexpr tSSVersion() noexcept : _packed(0) {}
  constexpr explicit tSSVersion(uint32_t packed) noexcept : _packed(packed) {}

  constexpr uint32_t getPacked() const noexcept { return _packed; }
  constexpr void setPacked(uint32_t packed) noexcept { _packed = packed; }

  constexpr uint32_t major() const noexcept { return _packed >> 24; }
  constexpr uint32_t minor() const noexcept { return (_packed >> 20) & 0xF; }
  constexpr uint32_t update() const noexcept { return (_packed >> 16) & 0xF; }
  constexpr uint32_t phase() const noexcept { return (_packed >> 12) & 0xF; }
  constexpr uint32_t build() const noexcept { return _packed & 0xFFF; }

  tText toString() const noexcept;

  constexpr auto operator<=>(const tSSVersion&) const noexcept = default;

 private:
  uint32_t _packed;
};
