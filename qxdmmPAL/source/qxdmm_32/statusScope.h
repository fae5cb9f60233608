#pragma once
// Carrying statuses between the plug-in's exports (nQXMDBG100::tStatus2)
// and the shared-state classes (qxerr::Status), and narrowing a session's
// wide texts.

#include <cstdint>

#include "qxerr/Status.h"
#include "qxivi/types.h"
#include "qxmdbg/tStatus2.h"
#include "qxstd/String.h"

namespace qxdmmPAL {

// A qxerr::Status for a block of code that starts as a copy of a tStatus2
// (its code, with the "file", "line" and "component" of its source) and is
// merged back into it when the block ends: the local code goes in with the
// "component", "file" and "line" its detail names (empty texts and line 0
// when either text is missing) when the target holds 0, or a warning and the
// local code is an error. An error the target holds is never replaced.
class tStatus2Scope {
 public:
  explicit tStatus2Scope(nQXMDBG100::tStatus2& target) noexcept;
  ~tStatus2Scope();
  tStatus2Scope(const tStatus2Scope&) = delete;
  tStatus2Scope& operator=(const tStatus2Scope&) = delete;

  qxerr::Status& status() noexcept { return _local; }

 private:
  nQXMDBG100::tStatus2* _target;
  qxerr::Status _local;
};

// Narrows `text` in the code page of the session's language (the process's
// language when the session's cannot be read); a failure goes into `status`
// under the scope's rule. Returns the status's code.
int32_t wideToNarrowForSession(ViSession session, const qxstd::wstring& text, qxstd::string& out,
                               nQXMDBG100::tStatus2& status) noexcept;

}  // namespace qxdmmPAL
