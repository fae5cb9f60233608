#include "qxerr/tFixedStatus.h"
#include "qxmdbg/tStatus2.h"
#include "qxmsg/messageLookup.h"
#include "qxmsg/tRecursiveSyncLock.h"
#include "qxmsg/withFixedStatus.h"
#include "qxrt/codes.h"
#include "qxrt/component.h"
#include "qxrt/nString.h"
#include "qxrt/stdpath.h"
#include "qxrt/unitStatus.h"

#ifdef QX_RUNTIME_TESTING
#include "qxmsg/messageLookupTesting.h"
#endif

namespace {

constexpr qxrt::tUnitStatus setCode{"messageDirectory"};

struct tMessageDirectoryCache {
  tRecursiveSyncLock lock;
  qxstd::wstring directory;
  bool built = false;
};

constinit tMessageDirectoryCache gCache;
constinit const qxstd::wstring gNoDirectory;

// Opens the lock's synchronization object when the library loads; at unload
// frees the directory and closes the lock, leaving both usable (and empty)
// for any caller that comes later.
struct tCacheLifetime {
  tCacheLifetime() noexcept { gCache.lock.open(); }
  ~tCacheLifetime() {
    qxstd::wstring released;
    released.swap(gCache.directory);
    gCache.built = false;
    gCache.lock.close();
  }
};

tCacheLifetime gCacheLifetime;

bool buildMessageDirectory(const char* prefix, qxstd::wstring& out, nQXMDBG100::tStatus2& status) {
  withFixedStatus(
      [&](tFixedStatus& fixed) {
        qxstd::string narrowPrefix;
        qxstd::wstring widePrefix;
        if (!narrowPrefix.assign(prefix)) return setCode(fixed, qxrt::kStatus2MemoryFull, 52);
        nString::localeToWideChecked(narrowPrefix, widePrefix, codePageForLanguage(0), fixed);
        sharedDirWidePath(out, fixed);
        if (fixed.isError()) return;
        if (!out.append(L"mwerrors/") || !out.append(widePrefix.c_str(), widePrefix.size()) || !out.append(L"/")) {
          setCode(fixed, qxrt::kStatus2MemoryFull, 57);
        }
      },
      status);
  return !status.isFatal();
}

}  // namespace

const qxstd::wstring& getMessageDirectory(const char* prefix, nQXMDBG100::tStatus2& status) noexcept {
  tRecursiveSyncLockGuard guard(gCache.lock);
  if (!gCache.built && !status.isFatal()) {
    qxstd::wstring built;
    if (buildMessageDirectory(prefix != nullptr ? prefix : "", built, status)) {
      gCache.directory.swap(built);
      gCache.built = true;
    }
  }
  return gCache.built ? gCache.directory : gNoDirectory;
}

#ifdef QX_RUNTIME_TESTING
void resetMessageDirectoryForTesting() noexcept {
  tRecursiveSyncLockGuard guard(gCache.lock);
  qxstd::wstring released;
  released.swap(gCache.directory);
  gCache.built = false;
}
#endif
