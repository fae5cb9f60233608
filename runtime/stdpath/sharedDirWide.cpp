/*
 * Turns the UTF-8 shared directory into wide text with a slash at its end, carrying a lookup
 * failure over into the caller's fixed status.
 */
#include "qxerr/Status.h"
#include "qxerr/tFixedStatus.h"
#include "qxrt/codes.h"
#include "qxrt/component.h"
#include "qxrt/nString.h"
#include "qxrt/stdpath.h"
#include "qxrt/unitStatus.h"

namespace {

constexpr qxrt::tUnitStatus setCode{"nFilesystem"};
constexpr uint64_t kGrowLine = 48;

}  // namespace

void sharedDirWidePath(qxstd::wstring& out, tFixedStatus& status) noexcept {
  if (status.isError()) return;
  qxerr::Status lookup;
  qxhtl::String directory;
  qxShared32Dir(directory, lookup);
  // A code that is not an error is passed on as well, and the conversion below still runs.
  if (lookup.code != 0) {
    tFixedStatus fixed = statusToFixedStatus(lookup);
    status.setCode(fixed.code, fixed.component, fixed.file, fixed.line);
    if (status.isError()) return;
  }
  nString::utf8ToWideString(directory.c_str(), directory.size(), out, status, nString::kCounted);
  if (status.isError()) return;
  if (!out.push_back(L'/')) setCode(status, qxrt::kStatus2MemoryFull, kGrowLine);
}
