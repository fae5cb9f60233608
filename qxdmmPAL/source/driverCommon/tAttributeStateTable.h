#pragma once
// The per-session table of attribute objects that make up a measurement
// configuration. The plug-in creates it before the family driver's set-up
// and keeps it in QXDMM_ATTR_ATTRIBUTE_STATE_PTR; the driver adds its
// configuration attributes through it and moves those that must be applied
// in a fixed order into the apply-order list. The ordered id list (the apply
// order, then the remaining ids ascending) tells the configuration import
// and export which attributes a session has.
//
// Every map entry and list node holds one reference to its object. An id is
// held at most once, in the map or in the list.

#include <cstdint>

#include "driverCommon/tIviAttribute.h"
#include "qxivi/engine.h"
#include "qxjson/intrusiveList.h"
#include "qxjson/rbTree.h"
#include "qxslgen/tGrowableArray.h"

namespace nQXDMM220 {

class tAttributeStateTable {
 public:
  tAttributeStateTable() noexcept;
  ~tAttributeStateTable();
  tAttributeStateTable(const tAttributeStateTable&) = delete;
  tAttributeStateTable& operator=(const tAttributeStateTable&) = delete;

  // Creates the attribute object (a dependent one when `dependent` is set),
  // adds the IVI attribute with the object's base flags and ORs `flags` in.
  // An id the table already holds is refused (0xBFFA0014) and changes
  // nothing; so does a failed IVI add. Allocation failures give -50352,
  // recorded in the session. Positive IVI results are dropped.
  ViStatus addInt32Attribute(ViSession session, ViAttr id, ViConstString name, ViBoolean dependent,
                             ViInt32 defaultValue, ViInt32 flags, ReadAttrViInt32_CallbackPtr read,
                             WriteAttrViInt32_CallbackPtr write);
  // Note the order: flags before the default here.
  ViStatus addReal64Attribute(ViSession session, ViAttr id, ViConstString name, ViBoolean dependent, ViInt32 flags,
                              ViReal64 defaultValue, ReadAttrViReal64_CallbackPtr read,
                              WriteAttrViReal64_CallbackPtr write, IviRangeTablePtr rangeTable,
                              ViInt32 comparePrecision);
  // Moves an id of the map to the end of the apply order. An id the map does
  // not hold gives 0xBFFA000C and changes nothing; a node that cannot be
  // allocated gives -50352 (recorded) and leaves the id in the map.
  ViStatus addToApplyOrder(ViSession session, ViAttr id);

  // The apply order, then the map's ids ascending; -50352 when `ids` cannot
  // grow (it then holds what fitted).
  ViStatus collectAttributeIds(nQXSLGEN300::tGrowableArray<ViInt32>& ids) const;

  // The object of an id, wherever the table holds it; null when none.
  tIviAttributeBase* findAttribute(ViAttr id) const;

  bool mapAllocationFailed() const noexcept { return _mapAllocationFailed != 0; }
  bool listAllocationFailed() const noexcept { return _listAllocationFailed != 0; }

 private:
  struct tMapEntry;
  struct tListNode;

  template <class Object, class Add>
  ViStatus addAttribute(ViSession session, ViAttr id, ViInt32 flags, Add add);
  tMapEntry* findInMap(ViAttr id) const;
  tListNode* findInList(ViAttr id) const;

  uint8_t _mapAllocationFailed = 0;
  mutable rbTree _map;
  uint8_t _listAllocationFailed = 0;
  mutable ilist _list;
};

// The session's table from QXDMM_ATTR_ATTRIBUTE_STATE_PTR (null when unset).
// A null `table` is recorded in the session and gives 0xBFFA000F; positive
// IVI results give 0.
ViStatus getAttributeStateTable(ViSession session, tAttributeStateTable** table);

}  // namespace nQXDMM220
