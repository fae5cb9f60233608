#pragma once
// The V31x attribute set: rows, callbacks beside them, apply order,
// invalidations, and the attributes a configuration reset brings back.

#include <span>

#include "driverCommon/attributeFrame.h"

namespace nQXDMM220 {

// The V31C family code: rows marked for it exist only on that model.
inline constexpr uint32_t kFamilyV31C = 7;

extern const tAttributeSet kV31xAttributeSet;

// The attributes resetConfigurationAttributes resets, in order. It
// leaves the LC averaging count and the V31C cable-compensation attributes
// alone: measured compensation data must survive the reset that runs before
// every configuration import.
extern const std::span<const ViAttr> kV31xResetList;

}  // namespace nQXDMM220
