#include "qxslid/SemaphoreCrossProcess.h"

#include <dirent.h>
#include <fcntl.h>
#include <semaphore.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "qxerr/Status.h"
#include "qxerr/tFixedStatus.h"
#include "qxerr/translatorBlock.h"
#include "qxrt/codes.h"
#include "qxrt/fileUtil.h"
#include "slidStatus.h"

namespace qxslid {
namespace {

constexpr char kNamespaceDirectory[] = "/dev/shm";
constexpr std::string_view kFilePrefix = "sem.";
constexpr mode_t kOwnerOnly = 0600;
// "/" + name + NUL, as tSemaphore allows.
constexpr size_t kMaxName = 249;

constexpr tErrorSite kNotOwnSemaphore{qxrt::kResourceNotFound, qxrt::kResourceNotFoundConstant, "SemaphoreCrossProcess",
                                      60};

int32_t modeOf(SemaphoreCrossProcess::tOpen how) {
  switch (how) {
    case SemaphoreCrossProcess::tOpen::kCreateOwned:
      return tSemaphore::kCreateExclusive;
    case SemaphoreCrossProcess::tOpen::kOpenExisting:
      return tSemaphore::kOpenExisting;
    default:
      return tSemaphore::kOpenOrCreate;
  }
}

using tEntryPath = char[sizeof kNamespaceDirectory + 5 + kMaxName + 1];

// "/dev/shm/sem.<name>" into `path`; false when it does not fit.
bool namespacePath(const char* name, tEntryPath& path) {
  const size_t length = std::strlen(name);
  if (length == 0 || length > kMaxName || std::strchr(name, '/') != nullptr) return false;
  std::memcpy(path, kNamespaceDirectory, sizeof kNamespaceDirectory - 1);
  char* out = path + sizeof kNamespaceDirectory - 1;
  *out++ = '/';
  std::memcpy(out, kFilePrefix.data(), kFilePrefix.size());
  std::memcpy(out + kFilePrefix.size(), name, length + 1);
  return true;
}

// A semaphore's entry that this user may remove or trust: a regular file of
// the effective user.
bool isOwnEntry(const struct stat& info) { return S_ISREG(info.st_mode) && qxrt::ownerOf(info) == geteuid(); }

// Why an opened semaphore is not used, and what to do.
constexpr char kReplaced[] = "replaced while it was opened";
constexpr char kRemoveIt[] =
    "only the session's own process makes its semaphores: remove this one (its owner or root may) and ask again";
// Its owner removes an entry when its session ends, a sweep when its process
// has ended: the session is gone or going.
constexpr char kRemoved[] = "removed while it was opened: the session it belongs to has ended or is ending";
constexpr char kAskAgain[] = "try again";

// Why the entry of an opened semaphore is not this user's; null when it is.
// `before` is what the name held before the open (null: nothing): a name
// that changed meanwhile may have been opened in another user's form.
const char* untrustedEntry(const char* path, const struct stat* before, char (&reason)[96]) {
  struct stat after {};
  if (lstat(path, &after) != 0) return errno == ENOENT && before != nullptr ? kRemoved : kReplaced;
  if (before == nullptr || after.st_dev != before->st_dev || after.st_ino != before->st_ino) return kReplaced;
  if (isOwnEntry(after)) return nullptr;
  if (!S_ISREG(after.st_mode)) return "not a regular file";
  std::snprintf(reason, sizeof reason, "owned by uid %u, not by this process's user (uid %u)",
                static_cast<unsigned>(qxrt::ownerOf(after)), static_cast<unsigned>(geteuid()));
  return reason;
}

}  // namespace

SemaphoreCrossProcess::SemaphoreCrossProcess(const char* name, tOpen how, qxerr::Status& status) noexcept {
  if (status.isError()) return;
  if (how == tOpen::kCreateOwned && name != nullptr) removeOwnSemaphore(name);
  tFixedStatus fixed = tFixedStatus::make();
  if (how == tOpen::kCreateOwned) {
    _semaphore.open(0, name, modeOf(how), fixed, kOwnerOnly);
  } else if (how == tOpen::kOpenExisting) {
    // Anyone may make a name in /dev/shm once its owner's object is gone:
    // only a semaphore of this user is posted or trusted to answer.
    tEntryPath path;
    const bool named = name != nullptr && namespacePath(name, path);
    struct stat before {};
    const bool existed = named && lstat(path, &before) == 0;
    _semaphore.open(0, name, modeOf(how), fixed);
    char reason[96];
    const char* refused = nullptr;
    if (fixed.code == qxrt::kObjectNotFound && existed) {
      // There at the check, gone at the open.
      refused = kRemoved;
    } else if (!fixed.isError()) {
      refused = named ? untrustedEntry(path, existed ? &before : nullptr, reason) : "not a plain name";
    }
    if (refused != nullptr) {
      _semaphore.close();
      tElaborationWriter items = recordError(status, kNotOwnSemaphore);
      addSetupItems(items, "Refused", named ? path : name, refused,
                    refused == kRemoved ? kAskAgain : kRemoveIt);
      return;
    }
  } else {
    _semaphore.open(0, name, modeOf(how), fixed);
  }
  if (fixed.isError()) fixedStatusToStatus(fixed, status);
}

void SemaphoreCrossProcess::waitForever(qxerr::Status& status) noexcept {
  if (status.isError()) return;
  _semaphore.waitForever();
}

bool SemaphoreCrossProcess::wait(uint32_t milliseconds, qxerr::Status& status) noexcept {
  if (status.isError()) return false;
  tFixedStatus fixed = tFixedStatus::make();
  const bool taken = _semaphore.wait(milliseconds, fixed);
  if (fixed.isError()) fixedStatusToStatus(fixed, status);
  return taken;
}

void SemaphoreCrossProcess::post() noexcept { _semaphore.post(); }

void forEachOwnSemaphore(const char* prefix, tSemaphoreVisitor visit, void* user) noexcept {
  if (prefix == nullptr || visit == nullptr) return;
  DIR* listing = opendir(kNamespaceDirectory);
  if (listing == nullptr) return;
  const size_t prefixLength = std::strlen(prefix);
  while (const dirent* entry = readdir(listing)) {
    std::string_view file(entry->d_name);
    if (file.substr(0, kFilePrefix.size()) != kFilePrefix) continue;
    const char* name = entry->d_name + kFilePrefix.size();
    if (std::strncmp(name, prefix, prefixLength) != 0) continue;
    struct stat info {};
    if (fstatat(dirfd(listing), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (!isOwnEntry(info)) continue;
    visit(name, user);
  }
  closedir(listing);
}

void removeOwnSemaphore(const char* name) noexcept {
  tEntryPath path;
  if (name == nullptr || !namespacePath(name, path)) return;
  struct stat info {};
  if (lstat(path, &info) != 0 || !isOwnEntry(info)) return;
  char semaphoreName[kMaxName + 2];
  semaphoreName[0] = '/';
  std::memcpy(semaphoreName + 1, name, std::strlen(name) + 1);
  sem_unlink(semaphoreName);
}

}  // namespace qxslid
