#pragma once
// The V31x attribute set: rows, callbacks beside them, apply order,
// invalidations, and the attributes a configuration reset brings back.

#include <span>

#include "driverCommon/attributeFrame.h"
#include "qxdmmcaps/tDMMCaps.h"

namespace nQXDMM220 {

// Rows marked for a family code (nQXDMMCAPS000::kFamilyV31C) exist only on
// that model.
using nQXDMMCAPS000::kFamilyV31C;

extern const tAttributeSet kV31xAttributeSet;

// The attributes resetConfigurationAttributes resets, in order. It
// leaves the LC averaging count and the V31C cable-compensation attributes
// alone: measured compensation data must survive the reset that runs before
// every configuration import (which then sets the other settings left here
// to their defaults itself).
extern const std::span<const ViAttr> kV31xResetList;

}  // namespace nQXDMM220
