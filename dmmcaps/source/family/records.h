#pragma once
// The eight records and the data the load-time initializer completes. All of
// it is constant-initialised; the initializer only rewrites the same values.

#include "family/loadTime.h"
#include "qxdmmcaps/tDMMCaps.h"

namespace nQXDMMCAPS000::family {

extern constinit tDMMCaps gPCIV22ACaps;
extern constinit tDMMCaps gPCIeV22ACaps;
extern constinit tDMMCaps gPXIV22ACaps;
extern constinit tDMMCaps gUSBV22ACaps;
extern constinit tDMMCaps gPCIV31ACaps;
extern constinit tDMMCaps gPXIV31ACaps;
extern constinit tDMMCaps gPXIV31BCaps;
extern constinit tDMMCaps gPXIV31CCaps;

extern constinit tSelfCalTimingTable gV31ASelfCalTiming;
extern constinit tSelfCalTimingTable gV31BSelfCalTiming;
extern constinit tSelfCalTimingTable gV31CSelfCalTiming;

extern constinit tDMMCapsDoubleConstants gV22ADoubleConstants;

// The V22A doubleConstants entry that the initializer sets.
inline constexpr uint32_t kV22ALoadTimeDoubleConstant = 14;

}  // namespace nQXDMMCAPS000::family
