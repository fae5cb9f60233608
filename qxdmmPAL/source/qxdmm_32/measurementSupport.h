#pragma once
// Pieces of the measurement exports that other export families use.

#include "exportFrame.h"
#include "qxivi/types.h"

namespace qxdmmPAL {

// 0 when the session's operation mode is `expected`, 0xBFFA4016 when it is
// another, the read's status when it cannot be read.
ViStatus checkDmmOperationMode(ViSession session, ViInt32 expected) noexcept;

// Restores the attributes the import/export session saved: locks the
// session and makes the remote-session check (mapped), then returns the
// import/export library's result unmapped, a warning as 0.
ViStatus revertAttributes(const tExportSession& session) noexcept;

}  // namespace qxdmmPAL
