#pragma once
// A tStatus2 carried through the JSON detail of a qxerr::Status and back. The
// detail of a carried status holds "file", "line", "component" (when named),
// "translator": "mdbg" and "translator_info": {"tStatus2_base64": <text>}, the
// text being base64 of the bytes tStatus2::writeExternal wrote.

#include "qxerr/Status.h"
#include "qxmdbg/tStatus2.h"
#include "qxstd/String.h"

namespace qxerr {

// Serializes `status` and writes its base64 text, without line breaks, into
// `out`. False, with `out` unchanged, when a step failed.
bool mdbgStatusToBase64(const nQXMDBG100::tStatus2& status, qxstd::string& out) noexcept;

// Merges the JSON form of `status` into `out` (a fresh status takes it whole).
// A JSON description becomes the detail verbatim; otherwise the detail carries
// the serialized status. When that cannot be written the code still comes
// through, with the detail "{}".
void mdbgStatusToStatus(const nQXMDBG100::tStatus2& status, Status& out) noexcept;

// Merges `status` into `out` under the merge rule; an error `out` already
// holds is never replaced. False only when the carried description could not
// be restored or attached.
bool statusToMdbgStatus(const Status& status, nQXMDBG100::tStatus2& out) noexcept;

}  // namespace qxerr
