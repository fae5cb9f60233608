#pragma once
// A level of the engine's undo record (qxivi/changeRecord.h), held while an
// export's writes may still be undone: taken before the first write, so an
// export that fails leaves the session as it found it. The engine records
// every change to the session's attributes, whoever makes it (the export,
// the write callbacks, their coercions): the put-back restores each value,
// cached flag, user mark, stored range table and flag as it was, runs no
// callback and needs no memory.
//
// What the session's measurement keeps for itself (its state, the dirty
// flags that tell the engine what to program again, the fetched count)
// stays as the writes left it: a put-back configuration is programmed again
// before the next measurement.

#include "qxivi/types.h"

namespace qxdmmPAL {

class tSettingsRestorePoint {
 public:
  tSettingsRestorePoint() noexcept = default;
  // Keeps the changes of a point still taken.
  ~tSettingsRestorePoint() { release(); }
  tSettingsRestorePoint(const tSettingsRestorePoint&) = delete;
  tSettingsRestorePoint& operator=(const tSettingsRestorePoint&) = delete;

  // Opens a level of the session's record (the session locked by the
  // caller); the engine's status when it cannot (memory): nothing is kept.
  ViStatus take(ViSession vi) noexcept;
  bool taken() const noexcept { return _level != 0; }

  // Puts back every change made since the point was taken but the
  // measurement's own bookkeeping, and forgets the point. 0, or the
  // engine's status when something could not be put back (an attribute
  // deleted since).
  ViStatus putBack() noexcept;
  // Keeps the changes and forgets the point.
  void release() noexcept;

 private:
  ViSession _vi = 0;
  ViInt32 _level = 0;
};

}  // namespace qxdmmPAL
