// The session's attribute-state table in QXDMM_ATTR_ATTRIBUTE_STATE_PTR.
#include <new>

#include "driverCommon/qxdmmAttributes.h"
#include "driverCommon/qxdmmCodes.h"
#include "driverCommon/qxdmmValues.h"
#include "driverCommon/tAttributeStateTable.h"
#include "privateObjects.h"
#include "qxivi/engine.h"
#include "qxrt/memory.h"
#include "qxslgen/tGrowableArray.h"

namespace qxdmmPAL {

namespace {

// Not user-readable or -writable, never cached.
constexpr ViInt32 kAttributeStateFlags = 32856;

}  // namespace

// The table is built with placement new in a block from memAllocate, so it must be ended by an
// explicit destructor call and memFree, never by delete. On success the session's attribute holds
// its only lasting pointer.
ViStatus createAttributeStateTable(ViSession session) noexcept {
  void* block = memAllocate(sizeof(nQXDMM220::tAttributeStateTable));
  if (block == nullptr) return kStatus2MemoryFull;
  auto* table = new (block) nQXDMM220::tAttributeStateTable();
  ViStatus status = Ivi_AddAttributeViAddr(session, QXDMM_ATTR_ATTRIBUTE_STATE_PTR, "QXDMM_ATTR_ATTRIBUTE_STATE_PTR",
                                           nullptr, kAttributeStateFlags, nullptr, nullptr);
  if (status >= 0) {
    // The attribute must exist before it can take the pointer. If storing fails, the attribute is
    // deleted again, so a failed call leaves neither an attribute nor a table behind.
    status = Ivi_SetAttributeViAddr(session, nullptr, QXDMM_ATTR_ATTRIBUTE_STATE_PTR, kOptionNone, table);
    if (status < 0) Ivi_DeleteAttribute(session, QXDMM_ATTR_ATTRIBUTE_STATE_PTR);
  }
  if (status < 0) {
    table->~tAttributeStateTable();
    memFree(table);
  }
  return status;
}

// The pointer is read from the attribute first, because deleting the attribute would lose it. A
// failed read returns early and leaves the attribute in place; a null table skips straight to the
// deletion.
ViStatus destroyAttributeStateTable(ViSession session) noexcept {
  nQXDMM220::tAttributeStateTable* table = nullptr;
  ViStatus status = nQXDMM220::getAttributeStateTable(session, &table);
  if (status < 0) return status;
  if (table != nullptr) {
    table->~tAttributeStateTable();
    memFree(table);
  }
  return Ivi_DeleteAttribute(session, QXDMM_ATTR_ATTRIBUTE_STATE_PTR);
}

ViStatus collectSessionAttributeIds(ViSession session, nQXSLGEN300::tGrowableArray<ViInt32>& ids) noexcept {
  nQXDMM220::tAttributeStateTable* table = nullptr;
  ViStatus status = nQXDMM220::getAttributeStateTable(session, &table);
  // With a null table the read's own status is returned and `ids` stays as the caller passed it.
  if (status < 0 || table == nullptr) return status;
  return table->collectAttributeIds(ids);
}

}  // namespace qxdmmPAL
