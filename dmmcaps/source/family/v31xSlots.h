#pragma once
// Slots that the three V31x function sets share.

#include <cstdint>
#include <initializer_list>

#include "qxdmmcaps/tDMMCaps.h"

namespace nQXDMMCAPS000::family {

int32_t v31xResolutionCode(uint32_t mode, uint32_t range, uint32_t third, uint32_t kind, double digits,
                           double acMinFrequency, double aperture) noexcept;

// The V31x records make no front-end transition analysis.
void noTransition(tDMMCapsTransition* transition) noexcept;

// Flags of modes 37 to 42 in the settling decisions.
inline constexpr int32_t kSettleFlagFirstMode = 37;

inline bool inList(uint32_t value, std::initializer_list<uint32_t> list) noexcept {
  for (uint32_t v : list)
    if (v == value) return true;
  return false;
}

}  // namespace nQXDMMCAPS000::family
