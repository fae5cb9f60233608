#pragma once
// Saves IVI attribute values and writes them back on request or when the
// object goes. Values are keyed by (session, channel, attribute id); a key
// saved twice keeps the newer value and is restored once, at its first save
// position. Every IVI value type except 64-bit integers can be kept.
//
// Typical use: construct on the stack with (0, 1), saveAttributes with a
// fixed list, change the attributes, measure, and let the destructor restore
// them in save order. Restores are written with option flags 4, so they never
// count as set by the user.
//
// Every operation does nothing when the status holds an error on entry;
// failures are folded into the status (the first error wins): 0xBFFA4006 for
// a type that cannot be kept or a key never saved, -50352 when a container
// cannot grow.

#include <cstdint>

#include "qxivi/types.h"
#include "qxjson/intrusiveList.h"
#include "qxjson/rbTree.h"
#include "qxmdbg/tStatus2.h"

namespace nQXDMM220 {

class tIVIRestoreState {
 public:
  tIVIRestoreState(int32_t restoreInReverse, int32_t restoreOnDestruction) noexcept;
  // Restores everything first when asked to; errors of that restore are not
  // reported.
  virtual ~tIVIRestoreState();
  tIVIRestoreState(const tIVIRestoreState&) = delete;
  tIVIRestoreState& operator=(const tIVIRestoreState&) = delete;

  virtual void setRestoreOnDestruction(int32_t restoreOnDestruction);
  virtual void saveAttribute(ViSession session, ViConstString channel, ViAttr id, nQXMDBG100::tStatus2& status);
  virtual void restoreAttribute(ViSession session, ViConstString channel, ViAttr id, nQXMDBG100::tStatus2& status);
  // Forgets a key; no error when it is unknown.
  virtual void discardAttribute(ViSession session, ViConstString channel, ViAttr id, nQXMDBG100::tStatus2& status);
  virtual void clear(nQXMDBG100::tStatus2& status);
  // Restores every saved key in save order (the newest first when restoring
  // in reverse), each also after an earlier one failed (the first error is
  // kept), then forgets everything. An error on entry restores nothing.
  virtual void restoreAll(nQXMDBG100::tStatus2& status);
  // saveAttribute for each id of a list ended by -1.
  virtual void saveAttributes(ViSession session, ViConstString channel, const ViInt32* ids,
                              nQXMDBG100::tStatus2& status);

 private:
  struct tKeyView;
  struct tKey;
  struct tEntry;
  struct tOrderNode;

  tEntry* findEntry(const tKeyView& key) const;
  void eraseEntry(tEntry* entry);
  void eraseOrderNodes(const tKeyView& key);
  // Reads the attribute as the entry's type; false, reading nothing, for a
  // type that cannot be kept.
  bool readValue(ViSession session, ViConstString channel, ViAttr id, tEntry& entry, nQXMDBG100::tStatus2& status);
  void empty();
  // Empties both containers; a container that failed to grow gives -50352.
  void clearContainers(nQXMDBG100::tStatus2& status);

  int32_t _restoreInReverse;
  int32_t _restoreOnDestruction;
  uint8_t _mapAllocationFailed = 0;
  mutable rbTree _map;
  uint8_t _orderAllocationFailed = 0;
  mutable ilist _order;
};

}  // namespace nQXDMM220
