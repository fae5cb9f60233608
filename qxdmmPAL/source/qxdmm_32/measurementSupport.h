#pragma once
// Pieces of the measurement exports that other export families use.

#include "exportFrame.h"
#include "qxivi/types.h"

namespace qxdmmPAL {

// 0 when the session's operation mode is `expected`, 0xBFFA4016 when it is
// another, the read's status when it cannot be read.
ViStatus checkDmmOperationMode(ViSession session, ViInt32 expected) noexcept;

// Whether the multimeter mode's function table holds `function`; a session
// without that table is not judged here.
bool multimeterModeMeasures(ViSession vi, ViInt32 function) noexcept;

// Restores the attributes the import/export session saved: locks the
// session and makes the remote-session check (mapped), then returns the
// import/export library's result unmapped, a warning as 0.
ViStatus revertAttributes(const tExportSession& session) noexcept;

}  // namespace qxdmmPAL
