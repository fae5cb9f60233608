#include "driverCommon/tIVIRestoreState.h"

#include <cstddef>
#include <cstring>
#include <type_traits>

#include "driverCommon/iviTypedCalls.h"
#include "driverCommon/qxdmmCodes.h"
#include "driverCommon/qxdmmValues.h"
#include "qxivi/engine.h"
#include "qxrt/codes.h"
#include "qxrt/unitStatus.h"
#include "qxstd/String.h"

namespace nQXDMM220 {

namespace {

constexpr qxrt::tUnitStatus setCode{"source/tIVIRestoreState"};
// Text values are read through a buffer of this size.
constexpr ViInt32 kTextBufferSize = 256;

}  // namespace

// A key as the callers pass it: the channel is borrowed, null meaning "".
struct tIVIRestoreState::tKeyView {
  uint32_t session;
  const char* channel;
  size_t length;
  ViAttr id;

  static tKeyView of(ViSession session, ViConstString channel, ViAttr id) {
    const char* text = channel != nullptr ? channel : "";
    return {static_cast<uint32_t>(session), text, std::strlen(text), id};
  }

  // Session, then channel bytewise (a prefix first), then id.
  static int compare(const tKeyView& a, const tKeyView& b) {
    if (a.session != b.session) return a.session < b.session ? -1 : 1;
    const size_t common = a.length < b.length ? a.length : b.length;
    const int bytes = common != 0 ? std::memcmp(a.channel, b.channel, common) : 0;
    if (bytes != 0) return bytes;
    if (a.length != b.length) return a.length < b.length ? -1 : 1;
    if (a.id != b.id) return a.id < b.id ? -1 : 1;
    return 0;
  }
};

struct tIVIRestoreState::tKey {
  ViSession session;
  qxstd::string channel;
  ViAttr id;

  // False when the channel text cannot be stored.
  bool assign(const tKeyView& view) {
    session = view.session;
    id = view.id;
    return channel.assign(view.channel, view.length);
  }
  tKeyView view() const { return {static_cast<uint32_t>(session), channel.c_str(), channel.size(), id}; }
};

struct tIVIRestoreState::tEntry {
  rbNode link;
  tKey key;
  ViInt32 type = 0;
  // A value of the entry's type in its own bytes; text in `text`.
  unsigned char scalar[8] = {};
  qxstd::string text;

  template <class T>
  T value() const {
    if constexpr (std::is_same_v<T, ViConstString>) {
      return text.c_str();
    } else {
      static_assert(sizeof(T) <= sizeof scalar);
      T v;
      std::memcpy(&v, scalar, sizeof v);
      return v;
    }
  }
  template <class T>
  void keep(T v) {
    std::memcpy(scalar, &v, sizeof v);
  }

  static tEntry* of(const rbNode* node) {
    return reinterpret_cast<tEntry*>(reinterpret_cast<uintptr_t>(node) - offsetof(tEntry, link));
  }
};

struct tIVIRestoreState::tOrderNode {
  ilistNode link;
  tKey key;

  static tOrderNode* of(const ilistNode* node) {
    return reinterpret_cast<tOrderNode*>(reinterpret_cast<uintptr_t>(node) - offsetof(tOrderNode, link));
  }
};

tIVIRestoreState::tIVIRestoreState(int32_t restoreInReverse, int32_t restoreOnDestruction) noexcept
    : _restoreInReverse(restoreInReverse), _restoreOnDestruction(restoreOnDestruction) {
  rbTreeInit(&_map);
  ilistInit(&_order);
}

tIVIRestoreState::~tIVIRestoreState() {
  if (_restoreOnDestruction != 0) {
    nQXMDBG100::tStatus2 dropped;
    restoreAll(dropped);
  }
  empty();
}

void tIVIRestoreState::setRestoreOnDestruction(int32_t restoreOnDestruction) {
  _restoreOnDestruction = restoreOnDestruction;
}

tIVIRestoreState::tEntry* tIVIRestoreState::findEntry(const tKeyView& view) const {
  rbNode* n = _map.header.child[0];
  while (n != nullptr) {
    tEntry* e = tEntry::of(n);
    const int order = tKeyView::compare(view, e->key.view());
    if (order == 0) return e;
    n = n->child[order < 0 ? 0 : 1];
  }
  return nullptr;
}

void tIVIRestoreState::eraseEntry(tEntry* entry) {
  rbTreeErase(&_map, &entry->link);
  delete entry;
}

void tIVIRestoreState::eraseOrderNodes(const tKeyView& view) {
  ilistNode* n = ilistNext(&_order, nullptr, 1);
  while (n != nullptr) {
    ilistNode* next = ilistNext(&_order, n, 1);
    tOrderNode* node = tOrderNode::of(n);
    if (tKeyView::compare(view, node->key.view()) == 0) {
      ilistErase(n);
      delete node;
    }
    n = next;
  }
}

bool tIVIRestoreState::readValue(ViSession session, ViConstString channel, ViAttr id, tEntry& entry,
                                 nQXMDBG100::tStatus2& status) {
  return visitIviValueType(entry.type, [&]<class T>(std::type_identity<T>) {
    if constexpr (std::is_same_v<T, ViConstString>) {
      ViChar buffer[kTextBufferSize] = {};
      setCode(status, tIviTypedCalls<T>::get(session, channel, id, 0, kTextBufferSize, buffer), 156);
      if (status.isFatal()) return;
      if (!entry.text.assign(buffer)) setCode(status, qxrt::kStatus2MemoryFull, 158);
    } else {
      // The entry keeps what the engine left in the value, also after a failed read.
      T value = entry.value<T>();
      setCode(status, tIviTypedCalls<T>::get(session, channel, id, 0, &value), 162);
      entry.keep(value);
    }
  });
}

void tIVIRestoreState::saveAttribute(ViSession session, ViConstString channel, ViAttr id,
                                     nQXMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  const tKeyView view = tKeyView::of(session, channel, id);

  // The entry of the key, new or reused.
  tEntry* entry = findEntry(view);
  const bool created = entry == nullptr;
  if (created) {
    entry = new tEntry;
    if (entry == nullptr || !entry->key.assign(view)) {
      delete entry;
      _mapAllocationFailed = 1;
      setCode(status, qxrt::kStatus2MemoryFull, 181);
      return;
    }
    rbTreeInsert(
        &_map, &entry->link,
        [](const rbNode* a, const rbNode* b, void*) {
          return tKeyView::compare(tEntry::of(a)->key.view(), tEntry::of(b)->key.view()) < 0;
        },
        nullptr);
  }

  auto* node = new tOrderNode;
  if (node == nullptr || !node->key.assign(view)) {
    delete node;
    _orderAllocationFailed = 1;
    if (created) eraseEntry(entry);
    setCode(status, qxrt::kStatus2MemoryFull, 197);
    return;
  }
  ilistPushBack(&_order, &node->link);

  // A save that fails leaves the state as it was.
  auto undo = [&] {
    ilistErase(&node->link);
    delete node;
    if (created) eraseEntry(entry);
  };
  ViInt32 type = 0;
  setCode(status, Ivi_GetAttributeType(session, id, &type), 209);
  if (status.isFatal()) {
    undo();
    return;
  }
  entry->type = type;
  if (!readValue(session, channel, id, *entry, status)) {
    // ViInt64 and the rest cannot be kept; the save order still holds the key.
    eraseEntry(entry);
    setCode(status, kInternalDriverError, 218);
    return;
  }
  if (status.isFatal()) undo();
}

void tIVIRestoreState::restoreAttribute(ViSession session, ViConstString channel, ViAttr id,
                                        nQXMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  // `channel` may point into an order node only if restoreAll took it out of the order.
  const tKeyView view = tKeyView::of(session, channel, id);
  eraseOrderNodes(view);
  tEntry* entry = findEntry(view);
  if (entry == nullptr) {
    setCode(status, kInternalDriverError, 232);
    return;
  }
  const bool kept = visitIviValueType(entry->type, [&]<class T>(std::type_identity<T>) {
    setCode(status, tIviTypedCalls<T>::set(session, channel, id, kOptionDontMarkAsSetByUser, entry->value<T>()), 237);
  });
  if (!kept) setCode(status, kInternalDriverError, 239);
  eraseEntry(entry);
}

void tIVIRestoreState::discardAttribute(ViSession session, ViConstString channel, ViAttr id,
                                        nQXMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  const tKeyView view = tKeyView::of(session, channel, id);
  eraseOrderNodes(view);
  if (tEntry* entry = findEntry(view)) eraseEntry(entry);
}

void tIVIRestoreState::empty() {
  while (rbNode* n = rbTreeNext(&_map, nullptr, 1)) eraseEntry(tEntry::of(n));
  while (ilistNode* n = ilistNext(&_order, nullptr, 1)) {
    ilistErase(n);
    delete tOrderNode::of(n);
  }
}

void tIVIRestoreState::clearContainers(nQXMDBG100::tStatus2& status) {
  empty();
  if (_mapAllocationFailed != 0 || _orderAllocationFailed != 0) setCode(status, qxrt::kStatus2MemoryFull, 261);
  _mapAllocationFailed = 0;
  _orderAllocationFailed = 0;
}

void tIVIRestoreState::clear(nQXMDBG100::tStatus2& status) {
  if (status.isFatal()) return;
  clearContainers(status);
}

void tIVIRestoreState::restoreAll(nQXMDBG100::tStatus2& status) {
  if (status.isNotFatal()) {
    // Every key is tried: a failing restore keeps its code (the first error
    // wins) and the later keys are still written back.
    while (ilistNode* n = ilistNext(&_order, nullptr, _restoreInReverse != 0 ? 0 : 1)) {
      // Out of the order first: the restore drops the key's other nodes, and
      // this node's key stays readable until it is deleted.
      ilistErase(n);
      tOrderNode* node = tOrderNode::of(n);
      nQXMDBG100::tStatus2 restored;
      restoreAttribute(node->key.session, node->key.channel.c_str(), node->key.id, restored);
      delete node;
      status.merge(restored);
    }
  }
  // Also after an error: nothing saved survives a restore of everything.
  clearContainers(status);
}

void tIVIRestoreState::saveAttributes(ViSession session, ViConstString channel, const ViInt32* ids,
                                      nQXMDBG100::tStatus2& status) {
  if (ids == nullptr) return;
  for (const ViInt32* id = ids; *id != -1 && status.isNotFatal(); ++id) saveAttribute(session, channel, *id, status);
}

}  // namespace nQXDMM220
