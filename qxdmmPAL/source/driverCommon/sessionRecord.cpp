/*
 * Reads a session's capability record straight from its attribute, not through the session
 * context, and leaves `caps` unchanged when the read fails or gives null.
 */
#include "driverCommon/sessionRecord.h"

#include "driverCommon/qxdmmAttributes.h"
#include "driverCommon/qxdmmCodes.h"
#include "qxivi/engine.h"

namespace nQXDMM220 {

ViStatus readCapsRecord(ViSession session, const nQXDMMCAPS000::tDMMCaps*& caps) noexcept {
  ViAddr address = nullptr;
  const ViStatus r = Ivi_GetAttributeViAddr(session, "", QXDMM_ATTR_CAPS_PTR, 0, &address);
  if (r < 0) return r;
  if (address == nullptr) return kMissingObject;
  caps = static_cast<const nQXDMMCAPS000::tDMMCaps*>(address);
  return r;
}

}  // namespace nQXDMM220
