#pragma once
// What the device engine needs of the family driver it is built into. Every
// library that carries the engine links one definition of each; they are
// hidden, so each engine reaches its own library's.

#include <cstdint>

#include "qxivi/types.h"
#include "qxmdbg/tStatus2.h"

namespace nQXDMM220 {

// The command value (and text, when `cmdString` is not null) of the range-
// table entry that holds the attribute's current value. Nothing on an error
// status; IVI failures are folded into the status.
void getViInt32AttrCmdValue(ViSession vi, ViConstString channelName, ViAttr attributeId, ViInt32* cmdValue,
                            ViConstString* cmdString, nQXMDBG100::tStatus2& status) noexcept;
void getViReal64AttrCmdValue(ViSession vi, ViConstString channelName, ViAttr attributeId, ViInt32* cmdValue,
                             ViConstString* cmdString, nQXMDBG100::tStatus2& status) noexcept;

// The per-function range attribute of `function` (QXDMM_ATTR_FUNCTION's
// value); for temperature by the session's transducer type. 0xBFFA0018 for a
// function or transducer the family has no range attribute for; an IVI
// failure of the transducer read as it came.
ViStatus getRangeAttributeForFunction(ViSession vi, ViConstString channelName, ViInt32 function,
                                      ViAttr* rangeAttribute) noexcept;

// The read callback of the time attributes: the aperture or settle time the
// device uses, the automatic value worked out.
ViStatus timeAttributeReadCallback(ViSession vi, ViSession io, ViConstString channelName, ViAttr attributeId,
                                   ViReal64* value);

// The message id that explains a self-test usage type.
void getSelfTestUsageMessageId(int32_t usageType, int32_t& messageId) noexcept;

}  // namespace nQXDMM220
