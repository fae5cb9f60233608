#pragma once
// The session's capability record for callbacks, which return IVI codes.

#include "qxivi/types.h"

namespace nQXDMMCAPS000 {
struct tDMMCaps;
}

namespace nQXDMM220 {

// QXDMM_ATTR_CAPS_PTR: the IVI failure of the read, 0xBFFA003C when it holds
// none, else the read's result with `caps` set.
ViStatus readCapsRecord(ViSession session, const nQXDMMCAPS000::tDMMCaps*& caps) noexcept;

}  // namespace nQXDMM220
