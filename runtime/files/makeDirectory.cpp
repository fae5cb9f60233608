/*
 * Creates directories with access for the owner only. One function works by path and records
 * failures in a Status, with the system error and a description; the other works relative to an
 * open parent descriptor and returns an errno value. In testing builds, global controls can refuse
 * a path, observe creations or pretend that a file has another owner.
 */
#include <sys/stat.h>

#include <cerrno>

#include "qxerr/Status.h"
#include "qxrt/codes.h"
#include "qxrt/component.h"
#include "qxrt/errnoRecord.h"
#include "qxrt/fileUtil.h"

#ifdef QX_RUNTIME_TESTING
#include <atomic>
#include <cstring>

#include "qxrt/fileUtilTesting.h"
#endif

namespace {

#ifdef QX_RUNTIME_TESTING
// The file given away: its device and inode, and the owner it is given.
struct tGivenAway {
  // Stored last with release and loaded first with acquire, so a reader that sees true also sees
  // the device, inode and owner stored before it.
  std::atomic<bool> set{false};
  std::atomic<dev_t> device{0};
  std::atomic<ino_t> inode{0};
  std::atomic<uid_t> owner{0};
};
tGivenAway gGivenAway;
std::atomic<const char*> gRefusedDirectory{nullptr};
std::atomic<int> gRefusal{0};
std::atomic<void (*)(const char*)> gMakeObserver{nullptr};
#endif

// Whether the test controls refuse to make `path`; errno is then set.
bool refusedForTesting([[maybe_unused]] const char* path) {
#ifdef QX_RUNTIME_TESTING
  const char* refused = gRefusedDirectory.load(std::memory_order_acquire);
  if (refused != nullptr && std::strcmp(refused, path) == 0) {
    // A relaxed load is enough: the acquire load of the path already makes the error stored before
    // it visible.
    errno = gRefusal.load(std::memory_order_relaxed);
    return true;
  }
#endif
  return false;
}

// The one place a directory is made by path.
int makeOneDirectory(const char* path) {
  if (refusedForTesting(path)) return -1;
  return mkdir(path, 0700);
}

constexpr char kUnit[] = "qxsysq";

struct tMkdirFailure {
  int32_t code;
  const char* errorConstant;
  uint32_t line;
  const char* desc;
  bool withPath;
};

constexpr tMkdirFailure kNotADirectory{qxrt::kObjectNameCollision, qxrt::kObjectNameCollisionConstant, 214,
                                       "path exist but not a dir", true};
constexpr tMkdirFailure kParentMissing{qxrt::kResourceNotFound, qxrt::kResourceNotFoundConstant, 223,
                                       "parent not found", false};
constexpr tMkdirFailure kOtherFailure{qxrt::kOsFault, qxrt::kOsFaultConstant, 231, "mkdir failed", true};

void report(const tMkdirFailure& failure, const char* path, const tErrnoRecord& error, qxerr::Status& status) {
  tApalSourceLocation where{kUnit, failure.line, qxrt::kComponent, failure.errorConstant};
  // If the status does not take the error, no detail is written.
  if (!status.setError(failure.code, where, nullptr)) return;
  tElaborationWriter writer(status);
  writeErrnoElaboration(writer, error);
  writer.beginObject("qxsysq_debug").addString("desc", failure.desc);
  if (failure.withPath) writer.addString("path", path);
  writer.endObject();
}

}  // namespace

// Writes to existed only on success: false for a new directory, true for one already there.
void makeDirectory(const char* path, qxerr::Status& status, bool* existed) noexcept {
  if (status.isError()) return;
  // A null path becomes empty, for which mkdir gives ENOENT, so it is reported as a missing
  // parent.
  if (path == nullptr) path = "";
  if (makeOneDirectory(path) == 0) {
    if (existed != nullptr) *existed = false;
    return;
  }
  tErrnoRecord error;
  // errno must be captured before stat below can overwrite it.
  captureErrno(error);
  if (error.code == EEXIST) {
    struct stat info;
    // stat follows symbolic links, so a link to a directory is accepted as an existing directory.
    if (stat(path, &info) == 0 && S_ISDIR(info.st_mode)) {
      if (existed != nullptr) *existed = true;
      return;
    }
    report(kNotADirectory, path, error, status);
  } else if (error.code == ENOENT) {
    report(kParentMissing, path, error, status);
  } else {
    report(kOtherFailure, path, error, status);
  }
}

// Returns 0 or an errno value. Only name and parent decide what is created; path serves the test
// controls.
int qxrt::makeDirectoryAt(int parent, const char* name, const char* path) noexcept {
#ifdef QX_RUNTIME_TESTING
  if (auto observer = gMakeObserver.load(std::memory_order_acquire); observer != nullptr) observer(path);
#endif
  if (refusedForTesting(path != nullptr ? path : "") || mkdirat(parent, name, 0700) != 0) return errno;
  return 0;
}

uid_t qxrt::ownerOf(const struct stat& info) noexcept {
#ifdef QX_RUNTIME_TESTING
  // Device and inode together identify the file, whichever path led to it.
  if (gGivenAway.set.load(std::memory_order_acquire) && gGivenAway.device.load() == info.st_dev &&
      gGivenAway.inode.load() == info.st_ino) {
    return gGivenAway.owner.load();
  }
#endif
  return info.st_uid;
}

#ifdef QX_RUNTIME_TESTING
void giveAwayForTesting(const char* path, uid_t owner) noexcept {
  // Switched off while the fields change; if lstat fails it stays off, so a null path ends the
  // pretence.
  gGivenAway.set.store(false, std::memory_order_release);
  struct stat info {};
  if (path == nullptr || lstat(path, &info) != 0) return;
  gGivenAway.device.store(info.st_dev);
  gGivenAway.inode.store(info.st_ino);
  gGivenAway.owner.store(owner);
  gGivenAway.set.store(true, std::memory_order_release);
}

void observeDirectoryMakesForTesting(void (*observer)(const char* path)) noexcept {
  gMakeObserver.store(observer, std::memory_order_release);
}

void refuseDirectoryForTesting(const char* path, int error) noexcept {
  // The error is stored before the path that publishes it. Only the pointer is kept, so the string
  // must outlive the refusal; null ends it.
  gRefusal.store(error, std::memory_order_relaxed);
  gRefusedDirectory.store(path, std::memory_order_release);
}
#endif
