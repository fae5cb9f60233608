#pragma once
// The V22A attribute set: rows, callbacks beside them, apply order and
// invalidations, its creation on a session, and the attributes a
// configuration reset brings back.

#include <span>

#include "driverCommon/attributeFrame.h"

namespace nQXDMM220 {

extern const tAttributeSet kV22AAttributeSet;

// The attributes qxdmm25_ResetConfigurationAttributes resets, in order.
extern const std::span<const ViAttr> kV22AResetList;

// Every attribute of the V22A driver on a session the plug-in set up, with
// its device engine in place; the first failure is returned and nothing is
// rolled back.
ViStatus addAttributes(ViSession vi);

}  // namespace nQXDMM220
