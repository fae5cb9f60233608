#pragma once
// Range-table lookups beside the two of gel/familySeam.h: the command value
// of a given value, the value of a command value, and the end of a table.

#include "qxivi/types.h"
#include "qxivi/valueTables.h"
#include "qxmdbg/tStatus2.h"

namespace nQXDMM220 {

// The coerced value (and text, when `cmdString` is not null) of the first
// entry of the attribute's range table with the command value. Nothing on an
// error status; IVI failures are folded into the status.
void getViReal64FromCmdValue(ViSession vi, ViConstString channelName, ViAttr attributeId, ViInt32 cmdValue,
                             ViReal64* value, ViConstString* cmdString, nQXMDBG100::tStatus2& status) noexcept;

// The command value (and text, when `cmdString` is not null) of the entry of
// the attribute's range table that holds `value`. Nothing on an error status;
// IVI failures are folded into the status.
void lookupViReal64CmdValue(ViSession vi, ViConstString channelName, ViAttr attributeId, ViInt32* cmdValue,
                            ViConstString* cmdString, nQXMDBG100::tStatus2& status, ViReal64 value) noexcept;

// The command value of the session's measurement function. A function of
// the other operation mode, which the mode keeps until a read judges the
// pair, has that mode's table's command value: its settings read and take
// values as under its own mode. Nothing on an error status; IVI failures
// are folded into the status.
void getFunctionCmdValue(ViSession vi, ViConstString channelName, ViInt32* cmdValue,
                         nQXMDBG100::tStatus2& status) noexcept;

// Whether `entry` is a table's end row; true on an error status, so a walk
// stops there, and false for no entry.
bool isRangeTableEnd(const IviRangeTableEntry* entry, const nQXMDBG100::tStatus2& status) noexcept;

}  // namespace nQXDMM220
