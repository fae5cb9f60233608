/*
 * Looks up the shared directory, converts it to wide text and adds a slash, stopping at the first
 * step that fails.
 */
#include "qxerr/Status.h"
#include "qxerr/tFixedStatus.h"
#include "qxrt/codes.h"
#include "qxrt/component.h"
#include "qxrt/nString.h"
#include "qxrt/stdpath.h"

void sharedDirWidePath(qxstd::wstring& out, tFixedStatus& status) noexcept {
  if (status.isError()) return;
  // The lookup needs a status of its own because the caller's is of another type.
  qxerr::Status lookup;
  qxhtl::String directory;
  qxShared32Dir(directory, lookup);
  if (lookup.code != 0) {
    tFixedStatus failure = statusToFixedStatus(lookup);
    status.setCode(failure.code, failure.component, failure.file, failure.line);
    if (status.isError()) return;
  }
  if (!nString::utf8ToWideString(directory.c_str(), directory.size(), out, status, nString::kCounted)) return;
  if (!out.append(L"/")) status.setCode(qxrt::kStatus2MemoryFull, qxrt::kComponent, "nFilesystem", 58);
}
