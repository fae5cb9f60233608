#pragma once
// The settings of a session as they read before an export writes them, so
// that an export that fails leaves the session as it found it: every value
// and user mark its writes, their callbacks' writes and their coercions
// changed are put back, whichever write was refused and why.
//
// Kept: every attribute the engine lets be read and written, but pointers,
// the error information (which the failure being undone records), texts no
// user may write (the session's identity, written when it opens), attributes
// with a read callback (made from others, which are kept, or taken from the
// device: only whether the user set them is kept) and what the session's measurement keeps for itself (its state,
// the dirty flags that tell the engine what to program again, the fetched
// count): those stay as the writes left them, so a put-back configuration is
// programmed again before the next measurement.
//
// Everything the put-back needs is allocated when the point is taken: the
// write-backs of numbers need no memory, so a call refused for lack of
// memory is undone all the same.

#include <cstddef>
#include <cstdint>

#include "qxivi/types.h"

namespace qxdmmPAL {

class tSettingsRestorePoint {
 public:
  tSettingsRestorePoint() noexcept = default;
  ~tSettingsRestorePoint();
  tSettingsRestorePoint(const tSettingsRestorePoint&) = delete;
  tSettingsRestorePoint& operator=(const tSettingsRestorePoint&) = delete;

  // Reads the session's settings; the engine's status of a failed read, or
  // the memory code when the room for them cannot be had (nothing is kept).
  ViStatus take(ViSession vi) noexcept;
  bool taken() const noexcept { return _settings != nullptr; }

  // Writes back, pass by pass, every setting that reads otherwise (its
  // value or its mark), since one write's callback may change another,
  // until none does. 0, or the last refusal of a write-back when settings
  // remain that could not be put back. Forgets the point.
  ViStatus putBack() noexcept;
  // Forgets the point.
  void release() noexcept;

 private:
  struct tSetting;

  ViStatus readSetting(tSetting& setting) noexcept;
  bool differs(const tSetting& setting) noexcept;
  ViStatus writeBack(const tSetting& setting) noexcept;
  ViStatus markAsSetByUser(const tSetting& setting) noexcept;

  ViSession _vi = 0;
  tSetting* _settings = nullptr;
  size_t _count = 0;
  // The texts kept, one after the other with their terminating NULs, and
  // behind them room to read a text back for comparison.
  char* _texts = nullptr;
  size_t _textBytes = 0;
  size_t _readRoom = 0;
};

}  // namespace qxdmmPAL
