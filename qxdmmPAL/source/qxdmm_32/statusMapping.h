#pragma once
// The one mapping of internal status codes into the IVI range at the
// plug-in's boundary.

#include <cstdint>

#include "qxivi/types.h"

namespace qxdmmPAL {

struct tMappedStatus {
  ViStatus primary;
  ViStatus secondary;
};

// The status and secondary error a code becomes, by the first row of the
// mapping table whose ranges hold it.
tMappedStatus mapStatus(ViStatus code) noexcept;

// Records error information on the session; for a handle that names no
// session (0, or one the engine does not know) on the calling thread, where
// the caller's qxdmmPAL_GetError finds it.
ViStatus recordErrorInfo(ViSession session, ViBoolean overwrite, ViStatus primary, ViStatus secondary,
                         const char* elaboration) noexcept;

// Rewrites `status` in place and records the mapped pair as the session's
// error information (recordErrorInfo), with the elaboration given.
// Error information that holds the unmapped code (a family driver's record)
// is replaced by the mapped pair, which keeps its elaboration unless one is
// given.
ViStatus setIviErrorFromStatus(ViSession session, ViStatus& status, const char* elaboration = nullptr) noexcept;

}  // namespace qxdmmPAL
