#pragma once
// What the engine's units share: where their statuses come from and the IVI
// reads and writes they fold into a status.

#include <cstdint>

#include "qxivi/engine.h"
#include "qxmdbg/tStatus2.h"
#include "qxrt/unitStatus.h"
#include "qxstd/String.h"

namespace nQXDMM220::gel {

using nQXMDBG100::tStatus2;

// Every unit of the engine reports the name of the one unit it once was.
inline constexpr char kSourceFile[] = "source/gel/tQXGEL";
inline constexpr qxrt::tUnitStatus setCode{kSourceFile};

// A step that runs whatever the caller's status holds; its own status is
// merged into the caller's afterwards, so the first error is kept.
template <class Step>
void runFresh(tStatus2& status, Step&& step) {
  tStatus2 fresh;
  step(fresh);
  status.merge(fresh);
}

// Typed reads and writes with the failure folded into the status; nothing on
// an error status, the value left as it was when nothing was read.
ViInt32 readInt32(ViSession vi, ViConstString channel, ViAttr id, ViInt32 preset, tStatus2& status, int line) noexcept;
ViReal64 readReal64(ViSession vi, ViConstString channel, ViAttr id, ViReal64 preset, tStatus2& status,
                    int line) noexcept;
ViBoolean readBoolean(ViSession vi, ViConstString channel, ViAttr id, ViBoolean preset, tStatus2& status,
                      int line) noexcept;
ViAddr readAddr(ViSession vi, ViConstString channel, ViAttr id, tStatus2& status, int line) noexcept;
void readString(ViSession vi, ViConstString channel, ViAttr id, qxstd::string& text, tStatus2& status,
                int line) noexcept;
void writeInt32(ViSession vi, ViConstString channel, ViAttr id, ViInt32 value, tStatus2& status, int line) noexcept;
void writeReal64(ViSession vi, ViConstString channel, ViAttr id, ViReal64 value, tStatus2& status,
                 int line) noexcept;
void writeBoolean(ViSession vi, ViConstString channel, ViAttr id, ViBoolean value, tStatus2& status,
                  int line) noexcept;

// The engine's texts in wide form (the process locale's conversion); nothing
// on an error status.
void toWide(const qxstd::string& text, qxstd::wstring& out, tStatus2& status) noexcept;
// A terminal text in wide form: terminal texts are UTF-8, as the drivers
// check and compare them, whatever the process locale; nothing on an error
// status.
void terminalToWide(const qxstd::string& text, qxstd::wstring& out, tStatus2& status) noexcept;

// A flag read whose failure only counts as the preset (the dirty flags).
inline ViBoolean readFlag(ViSession vi, ViConstString channel, ViAttr id, ViBoolean preset) noexcept {
  ViBoolean value = preset;
  if (Ivi_GetAttributeViBoolean(vi, channel, id, 0, &value) < 0) value = preset;
  return value;
}

}  // namespace nQXDMM220::gel
