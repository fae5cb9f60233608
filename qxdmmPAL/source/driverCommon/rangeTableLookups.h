#pragma once
// The reverse of the command-value lookups (gel/familySeam.h has the two
// forward ones): the value of the range-table entry that holds a command
// value.

#include "qxivi/types.h"
#include "qxmdbg/tStatus2.h"

namespace nQXDMM220 {

// The coerced value (and text, when `cmdString` is not null) of the first
// entry of the attribute's range table with the command value. Nothing on an
// error status; IVI failures are folded into the status.
void getViReal64FromCmdValue(ViSession vi, ViConstString channelName, ViAttr attributeId, ViInt32 cmdValue,
                             ViReal64* value, ViConstString* cmdString, nQXMDBG100::tStatus2& status) noexcept;

}  // namespace nQXDMM220
