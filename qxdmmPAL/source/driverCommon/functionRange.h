#pragma once
// The largest range of a measurement function: what a simulated session on
// an automatic range generates values for.

#include "gel/familySeam.h"
#include "qxivi/engine.h"

namespace nQXDMM220 {

// The maximum of the function's range attribute (getRangeAttributeForFunction
// of the family, then Ivi_GetAttrMinMaxViReal64); the failing step's code.
inline ViStatus largestRangeOfFunction(ViSession vi, ViInt32 function, ViReal64& range) noexcept {
  ViAttr rangeAttribute = 0;
  const ViStatus mapped = getRangeAttributeForFunction(vi, "", function, &rangeAttribute);
  if (mapped != 0) return mapped;
  ViReal64 minimum = 0.0;
  ViBoolean hasMin = 0;
  ViBoolean hasMax = 0;
  return Ivi_GetAttrMinMaxViReal64(vi, "", rangeAttribute, &minimum, &range, &hasMin, &hasMax);
}

}  // namespace nQXDMM220
