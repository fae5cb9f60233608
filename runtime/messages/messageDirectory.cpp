#include <atomic>
#include <cstring>

#include "qxdynlib/dynload.h"
#include "qxerr/tFixedStatus.h"
#include "qxmdbg/tStatus2.h"
#include "qxmsg/messageLookup.h"
#include "qxmsg/tRecursiveSyncLock.h"
#include "qxmsg/withFixedStatus.h"
#include "qxpalu/fork.h"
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

// A text lookup that succeeded: its code, language and driver prefix.
struct tKnownText {
  int32_t code = 0;
  int32_t language = 0;
  char prefix[32] = {};
};
constexpr size_t kKnownTexts = 16;

struct tMessageDirectoryCache {
  // Forks: held through gCacheForkHandlers.
  tRecursiveSyncLock lock;
  qxstd::wstring directory;
  bool built = false;
  // The texts found since the directory was built, appended under the lock
  // and published by the count, so readers take no lock; once full, no more
  // are kept.
  tKnownText known[kKnownTexts] = {};
  std::atomic<size_t> knownCount{0};
};

constinit tMessageDirectoryCache gCache;
constinit const qxstd::wstring gNoDirectory;
// Whether gCache.built was set when the lock was last released.
std::atomic<bool> gDirectoryBuilt{false};

// Opens the lock's synchronization object when the library loads; at unload
// frees the directory and closes the lock, leaving both usable (and empty)
// for any caller that comes later.
struct tCacheLifetime {
  tCacheLifetime() noexcept { gCache.lock.open(); }
  ~tCacheLifetime() {
    qxstd::wstring released;
    released.swap(gCache.directory);
    gCache.built = false;
    gDirectoryBuilt.store(false, std::memory_order_release);
    gCache.knownCount.store(0, std::memory_order_release);
    gCache.lock.close();
  }
};

tCacheLifetime gCacheLifetime;

// A fork holds the cache's lock (after the load lock), so that no build or
// change is under way; the parent releases it, the child's copy starts
// afresh. Registered after the lock is opened, removed before it is closed.
void holdCacheForFork(void*) noexcept { gCache.lock.lock(); }
bool tryHoldCacheForFork(void*) noexcept { return gCache.lock.tryLock(); }
void releaseCacheInParent(void*) noexcept { gCache.lock.unlock(); }
void renewCacheInChild(void*) noexcept { gCache.lock.renewAfterFork(); }

struct tCacheForkHandlers {
  tCacheForkHandlers() noexcept { palRegisterForkHandlers(handlers); }
  ~tCacheForkHandlers() { palUnregisterForkHandlers(handlers); }
  tPalForkHandlers handlers{&holdCacheForFork, &tryHoldCacheForFork, &releaseCacheInParent, &renewCacheInChild,
                            nullptr,           "message directory"};
};

tCacheForkHandlers gCacheForkHandlers;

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
  // A build reads the standard-directory table, whose first build takes the
  // load lock: until the directory is built, the load lock is taken first, in
  // the order a fork takes both.
  const bool built = gDirectoryBuilt.load(std::memory_order_acquire);
  if (!built) dynlibLockLoads();
  const qxstd::wstring* directory = &gNoDirectory;
  {
    tRecursiveSyncLockGuard guard(gCache.lock);
    if (!gCache.built && !status.isFatal()) {
      qxstd::wstring made;
      if (buildMessageDirectory(prefix != nullptr ? prefix : "", made, status)) {
        gCache.directory.swap(made);
        gCache.built = true;
        gDirectoryBuilt.store(true, std::memory_order_release);
      }
    }
    if (gCache.built) directory = &gCache.directory;
  }
  if (!built) dynlibUnlockLoads();
  return *directory;
}

bool messageTextKnown(int32_t code, int32_t language, const char* prefix) noexcept {
  const size_t count = gCache.knownCount.load(std::memory_order_acquire);
  for (size_t i = 0; i < count; ++i) {
    const tKnownText& k = gCache.known[i];
    if (k.code == code && k.language == language && std::strcmp(k.prefix, prefix) == 0) return true;
  }
  return false;
}

void rememberMessageText(int32_t code, int32_t language, const char* prefix) noexcept {
  const size_t length = std::strlen(prefix);
  tRecursiveSyncLockGuard guard(gCache.lock);
  const size_t count = gCache.knownCount.load(std::memory_order_relaxed);
  if (!gCache.built || length >= sizeof(tKnownText::prefix) || count == kKnownTexts) return;
  for (size_t i = 0; i < count; ++i) {
    const tKnownText& k = gCache.known[i];
    if (k.code == code && k.language == language && std::strcmp(k.prefix, prefix) == 0) return;
  }
  tKnownText& k = gCache.known[count];
  k.code = code;
  k.language = language;
  std::memcpy(k.prefix, prefix, length + 1);
  gCache.knownCount.store(count + 1, std::memory_order_release);
}

#ifdef QX_RUNTIME_TESTING
void resetMessageDirectoryForTesting() noexcept {
  tRecursiveSyncLockGuard guard(gCache.lock);
  qxstd::wstring released;
  released.swap(gCache.directory);
  gCache.built = false;
  gDirectoryBuilt.store(false, std::memory_order_release);
  gCache.knownCount.store(0, std::memory_order_release);
}
#endif
