#pragma once
// Recording changes into the session's undo record (qxivi/changeRecord.h).

#include <cstddef>
#include <cstdint>

#include "session.h"

namespace qxivi {

// Whether the record keeps the changes of `a`: not of a pointer or of the
// error information.
bool recordedAttribute(const Attribute& a);

// At most the number of cached flags a write of `a` clears through its
// invalidations.
size_t invalidationCount(const Session& s, const Attribute& a);

// The room one engine call holds for the changes it is about to make, so
// that recording them after the first store needs no memory. Taken before
// the call changes anything: without an open level it holds nothing and
// records nothing; otherwise it throws std::bad_alloc when the room cannot be
// had or a test refuses the recording, and the call changes nothing. Room
// left over is given back when the object goes.
class ChangeRoom {
 public:
  ChangeRoom(Session& s, size_t count);
  ~ChangeRoom();
  ChangeRoom(const ChangeRoom&) = delete;
  ChangeRoom& operator=(const ChangeRoom&) = delete;

  // What the instance is before it changes. Throws std::bad_alloc when its
  // text cannot be copied: call it before the change.
  void instance(const Attribute& a, uint32_t index);
  // The instance's cached flag before it is cleared.
  void cached(const Attribute& a, uint32_t index) noexcept;
  void rangeTable(const Attribute& a) noexcept;
  void flags(const Attribute& a) noexcept;

 private:
  // Whether a change of `a` goes into the room.
  bool takes(const Attribute& a) const noexcept;
  void add(Change&& change) noexcept;

  Session& _s;
  size_t _left = 0;
};

// Whether a change the record holds names `table`.
bool recordNamesTable(const Session& s, const IviRangeTable* table);

}  // namespace qxivi
