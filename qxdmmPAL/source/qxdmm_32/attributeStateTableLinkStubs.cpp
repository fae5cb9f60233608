// LINK STUBS, not the attribute-state table: the table's class comes with
// the family drivers' attribute layer. Until it is in, a session's
// QXDMM_ATTR_ATTRIBUTE_STATE_PTR is added and holds no table, and the
// session has no attribute identifiers to collect.
#include "frontCodes.h"
#include "privateObjects.h"
#include "qxdmmAttributes.h"
#include "qxivi/engine.h"

namespace qxdmmPAL {

namespace {

constexpr ViInt32 kAttributeStateFlags = 32856;

}  // namespace

ViStatus createAttributeStateTable(ViSession session) noexcept {
  return Ivi_AddAttributeViAddr(session, QXDMM_ATTR_ATTRIBUTE_STATE_PTR, "QXDMM_ATTR_ATTRIBUTE_STATE_PTR", nullptr,
                                kAttributeStateFlags, nullptr, nullptr);
}

ViStatus destroyAttributeStateTable(ViSession session) noexcept {
  return Ivi_DeleteAttribute(session, QXDMM_ATTR_ATTRIBUTE_STATE_PTR);
}

ViStatus collectSessionAttributeIds(ViSession, nQXSLGEN300::tGrowableArray<ViInt32>&) noexcept { return VI_SUCCESS; }

}  // namespace qxdmmPAL
