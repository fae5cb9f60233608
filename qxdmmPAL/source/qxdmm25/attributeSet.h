#pragma once
// The V22A attribute set: rows, callbacks beside them, apply order and
// invalidations, and its creation on a session.

#include "driverCommon/attributeFrame.h"

namespace nQXDMM220 {

extern const tAttributeSet kV22AAttributeSet;

// Every attribute of the V22A driver on a session the plug-in set up, with
// its device engine in place; the first failure is returned and nothing is
// rolled back.
ViStatus addAttributes(ViSession vi);

}  // namespace nQXDMM220
