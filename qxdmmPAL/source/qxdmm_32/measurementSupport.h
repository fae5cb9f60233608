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

// Takes the user's mark of the absolute resolution away, for a configure
// that wrote the resolution in digits: the digits carry it from then on.
ViStatus takeAbsoluteResolutionMark(ViSession session) noexcept;

// Takes the user's mark of the digits away and keeps their value, for a
// configure that wrote the resolution in absolute units.
ViStatus takeDigitsMark(ViSession session) noexcept;

// After a user's call that may have changed the function, the operation
// mode, the range or the digits: no mark outlives the resolution it marks.
// Digits the function does not take go back to the default, in neither form
// the user's; an absolute resolution the configuration gives no value (an
// automatic range, a function without one) leaves its mark to the digits it
// was stored as, which keep the resolution.
ViStatus settleResolutionMarks(ViSession session) noexcept;

}  // namespace qxdmmPAL
