/*
 * Keeps the attribute objects of a session in two intrusive containers: a red-black tree ordered
 * by id, and a list in the order in which attributes must be applied. An attribute enters through
 * the map when it is created, and addToApplyOrder may later move it to the list's end. Lookups by
 * id search the map first and then the list, so a move does not hide an object. One reference per
 * object travels with its entry or node, and the destructor gives it back.
 */
#include "driverCommon/tAttributeStateTable.h"

#include <cstddef>

#include "driverCommon/qxdmmAttributes.h"
#include "driverCommon/qxdmmCodes.h"
#include "qxrt/codes.h"
#include "qxrt/memory.h"

namespace nQXDMM220 {

// Entries come from memAllocate and no constructor runs, so the members must stay plain types and
// addAttribute fills them by hand.
struct tAttributeStateTable::tMapEntry {
  rbNode link;
  ViAttr id;
  tIviAttributeBase* object;

  // The tree functions deal only in the embedded rbNode; subtracting the offset of link gives back
  // the entry around it.
  static tMapEntry* of(const rbNode* node) {
    return reinterpret_cast<tMapEntry*>(reinterpret_cast<uintptr_t>(node) - offsetof(tMapEntry, link));
  }
};

// Holds no id of its own; searches ask the object for it. Allocated raw like tMapEntry, so it must
// stay plain too.
struct tAttributeStateTable::tListNode {
  ilistNode link;
  tIviAttributeBase* object;

  static tListNode* of(const ilistNode* node) {
    return reinterpret_cast<tListNode*>(reinterpret_cast<uintptr_t>(node) - offsetof(tListNode, link));
  }
};

namespace {

// Returns the code it records so that callers can fail in one statement. VI_FALSE keeps an error
// the session already holds.
ViStatus recordMemoryFull(ViSession session) {
  Ivi_SetErrorInfo(session, VI_FALSE, qxrt::kStatus2MemoryFull, 0, nullptr);
  return qxrt::kStatus2MemoryFull;
}

}  // namespace

tAttributeStateTable::tAttributeStateTable() noexcept {
  rbTreeInit(&_map);
  ilistInit(&_list);
}

tAttributeStateTable::~tAttributeStateTable() {
  // Asking for the first node anew on each pass is what makes freeing safe here: the node is
  // unlinked before its memory goes, and no iterator outlives it.
  while (ilistNode* n = ilistNext(&_list, nullptr, 1)) {
    ilistErase(n);
    tListNode* node = tListNode::of(n);
    node->object->releaseReference();
    memFree(node);
  }
  while (rbNode* n = rbTreeNext(&_map, nullptr, 1)) {
    rbTreeErase(&_map, n);
    tMapEntry* entry = tMapEntry::of(n);
    entry->object->releaseReference();
    memFree(entry);
  }
}

// header.child[0] is the root. The descent goes right when the entry's id is below the wanted one,
// which must agree with the comparison given to rbTreeInsert.
tAttributeStateTable::tMapEntry* tAttributeStateTable::findInMap(ViAttr id) const {
  rbNode* n = _map.header.child[0];
  while (n != nullptr) {
    tMapEntry* e = tMapEntry::of(n);
    if (e->id == id) return e;
    n = n->child[e->id < id ? 1 : 0];
  }
  return nullptr;
}

// A linear walk, as the list follows the apply order and not the ids.
tAttributeStateTable::tListNode* tAttributeStateTable::findInList(ViAttr id) const {
  for (ilistNode* n = ilistNext(&_list, nullptr, 1); n != nullptr; n = ilistNext(&_list, n, 1)) {
    tListNode* node = tListNode::of(n);
    if (node->object->getAttributeID() == id) return node;
  }
  return nullptr;
}

tIviAttributeBase* tAttributeStateTable::findAttribute(ViAttr id) const {
  if (const tMapEntry* e = findInMap(id)) return e->object;
  if (const tListNode* n = findInList(id)) return n->object;
  return nullptr;
}

// Common path of both add methods: Object selects the plain or dependent class, and add makes the
// typed addToSession call. The entry takes over the reference the new object starts with, so each
// failure path before success releases it exactly once.
template <class Object, class Add>
ViStatus tAttributeStateTable::addAttribute(ViSession session, ViAttr id, ViInt32 flags, Add add) {
  if (findAttribute(id) != nullptr) return kAttributeExists;
  auto* object = new Object(session, id, nullptr);
  if (object == nullptr) return recordMemoryFull(session);
  auto* entry = static_cast<tMapEntry*>(memAllocate(sizeof(tMapEntry)));
  if (entry == nullptr) {
    _mapAllocationFailed = 1;
    object->releaseReference();
    return recordMemoryFull(session);
  }
  entry->id = id;
  entry->object = object;
  rbTreeInsert(
      &_map, &entry->link,
      [](const rbNode* a, const rbNode* b, void*) { return tMapEntry::of(a)->id < tMapEntry::of(b)->id; }, nullptr);

  // The entry is already in the map while add runs, so findAttribute can find the object during
  // the call.
  ViStatus r = add(*object);
  if (r < 0) {
    // No object stays behind for an attribute the session does not have.
    rbTreeErase(&_map, &entry->link);
    memFree(entry);
    object->releaseReference();
    return r;
  }
  // Runs after add, which sets the base flags these are added to. A failure here returns the error
  // but keeps the entry, since the session has the attribute by now.
  r = object->addFlags(flags);
  return r < 0 ? r : VI_SUCCESS;
}

ViStatus tAttributeStateTable::addInt32Attribute(ViSession session, ViAttr id, ViConstString name,
                                                 ViBoolean dependent, ViInt32 defaultValue, ViInt32 flags,
                                                 ReadAttrViInt32_CallbackPtr read,
                                                 WriteAttrViInt32_CallbackPtr write) {
  // Takes the base class by reference, so the same lambda serves the dependent class as well.
  auto add = [&](tIviInt32Attribute& object) {
    return object.addToSession(name, defaultValue, read, write, nullptr, 0);
  };
  if (dependent != VI_FALSE) return addAttribute<tIviDependentInt32Attribute>(session, id, flags, add);
  return addAttribute<tIviInt32Attribute>(session, id, flags, add);
}

ViStatus tAttributeStateTable::addReal64Attribute(ViSession session, ViAttr id, ViConstString name,
                                                  ViBoolean dependent, ViInt32 flags, ViReal64 defaultValue,
                                                  ReadAttrViReal64_CallbackPtr read,
                                                  WriteAttrViReal64_CallbackPtr write, IviRangeTablePtr rangeTable,
                                                  ViInt32 comparePrecision) {
  auto add = [&](tIviReal64Attribute& object) {
    return object.addToSession(name, defaultValue, read, write, rangeTable, comparePrecision);
  };
  if (dependent != VI_FALSE) return addAttribute<tIviDependentReal64Attribute>(session, id, flags, add);
  return addAttribute<tIviReal64Attribute>(session, id, flags, add);
}

ViStatus tAttributeStateTable::addToApplyOrder(ViSession session, ViAttr id) {
  // Looks in the map only, so moving an id a second time gives kAttributeNotSupported and its
  // place in the order stays.
  tMapEntry* entry = findInMap(id);
  if (entry == nullptr) return kAttributeNotSupported;
  // Allocated before anything is unlinked, so a failure leaves the map as it was.
  auto* node = static_cast<tListNode*>(memAllocate(sizeof(tListNode)));
  if (node == nullptr) {
    _listAllocationFailed = 1;
    return recordMemoryFull(session);
  }
  // The map's reference moves to the list node.
  node->object = entry->object;
  ilistPushBack(&_list, &node->link);
  rbTreeErase(&_map, &entry->link);
  memFree(entry);
  return VI_SUCCESS;
}

// With ids 5, 9 and 12 added, and 9 then 5 moved to the apply order, the result is 9, 5, 12.
ViStatus tAttributeStateTable::collectAttributeIds(nQXSLGEN300::tGrowableArray<ViInt32>& ids) const {
  ids.clear();
  for (ilistNode* n = ilistNext(&_list, nullptr, 1); n != nullptr; n = ilistNext(&_list, n, 1)) {
    if (!ids.append(tListNode::of(n)->object->getAttributeID())) return qxrt::kStatus2MemoryFull;
  }
  for (rbNode* n = rbTreeNext(&_map, nullptr, 1); n != nullptr; n = rbTreeNext(&_map, n, 1)) {
    if (!ids.append(tMapEntry::of(n)->id)) return qxrt::kStatus2MemoryFull;
  }
  return VI_SUCCESS;
}

ViStatus getAttributeStateTable(ViSession session, tAttributeStateTable** table) {
  if (table == nullptr) {
    Ivi_SetErrorInfo(session, VI_FALSE, kNullPointer, 0, nullptr);
    return kNullPointer;
  }
  ViAddr address = nullptr;
  const ViStatus r = Ivi_GetAttributeViAddr(session, "", QXDMM_ATTR_ATTRIBUTE_STATE_PTR, 0, &address);
  *table = static_cast<tAttributeStateTable*>(address);
  // Warnings become VI_SUCCESS and errors pass unchanged; the table pointer has been written in
  // both cases.
  return r > 0 ? VI_SUCCESS : r;
}

}  // namespace nQXDMM220
