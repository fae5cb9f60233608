#pragma once
// The error information of a refused attribute access through the exports:
// what was refused, so that the caller's qxdmmPAL_GetError can say it.

#include "exportFrame.h"
#include "qxivi/types.h"

namespace qxdmmPAL {

// Returns `status`. A refusal (a negative status) records error information
// that names the attribute ("QXDMM_ATTR_RANGE"; an id the session does not
// know as "attribute ID 1159999") and, where the channel is the reason
// (0xBFFA0020), the channel as given ("QXDMM_ATTR_RANGE, channel
// \"NoSuchChannel\""; bytes outside printable ASCII as \xNN, cut after 64).
// A record the driver made for the refusal stays first; a handle that names
// no session is recorded for the thread (recordMissingSession).
ViStatus nameAttributeRefusal(const tExportSession& caller, ViConstString channel, ViAttr id, ViStatus status) noexcept;

}  // namespace qxdmmPAL
