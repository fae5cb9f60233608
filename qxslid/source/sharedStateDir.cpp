#include "qxslid/sharedStateDir.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "qxerr/Status.h"
#include "qxrt/codes.h"
#include "qxrt/fileUtil.h"
#include "qxrt/stdpath.h"

namespace qxslid {
namespace {

constexpr mode_t kFileMode = 0600;
constexpr int kDirectoryFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

class tDescriptor {
 public:
  explicit tDescriptor(int fd) noexcept : _fd(fd) {}
  ~tDescriptor() {
    if (_fd >= 0) close(_fd);
  }
  tDescriptor(const tDescriptor&) = delete;
  tDescriptor& operator=(const tDescriptor&) = delete;
  int get() const noexcept { return _fd; }
  int release() noexcept {
    int fd = _fd;
    _fd = -1;
    return fd;
  }

 private:
  int _fd;
};

// A single path component: never a way into another directory.
bool isPlainName(const char* name) {
  if (name == nullptr || name[0] == '\0' || std::strchr(name, '/') != nullptr) return false;
  return std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0;
}

// 0, or the errno that describes why the directory is not trusted.
int checkDirectory(int fd) {
  struct stat info {};
  if (fstat(fd, &info) != 0) return errno;
  if (!S_ISDIR(info.st_mode)) return ENOTDIR;
  if (info.st_uid != geteuid()) return EPERM;
  if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0) return EACCES;
  return 0;
}

// The checked "qx-dmm" directory, or its checked subdirectory; -1 and
// `error` when a level is missing or fails a check. The standard directory
// itself is configuration and is opened as it is named.
int openCheckedDirectory(const char* base, const char* subdirectory, int& error) {
  tDescriptor root(open(base, O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (root.get() < 0) {
    error = errno;
    return -1;
  }
  tDescriptor state(openat(root.get(), kStateDirectoryName, kDirectoryFlags));
  if (state.get() < 0) {
    error = errno;
    return -1;
  }
  if ((error = checkDirectory(state.get())) != 0) return -1;
  if (subdirectory == nullptr || subdirectory[0] == '\0') return state.release();
  tDescriptor sub(openat(state.get(), subdirectory, kDirectoryFlags));
  if (sub.get() < 0) {
    error = errno;
    return -1;
  }
  if ((error = checkDirectory(sub.get())) != 0) return -1;
  return sub.release();
}

// The standard directory, kept once it was found: the session table is torn
// down at exit after the runtime's standard-directory table has been freed,
// and still removes its files then.
std::atomic<const char*> gBase{nullptr};
char gBaseStorage[PATH_MAX];
pthread_mutex_t gBaseMutex = PTHREAD_MUTEX_INITIALIZER;

bool stateBase(qxhtl::String& out, qxerr::Status& status) {
  if (status.isError()) return false;
  if (const char* base = gBase.load(std::memory_order_acquire)) return out.assign(base, status);
  stdpathSharedStateDir(out, status);
  if (status.isError()) return false;
  pthread_mutex_lock(&gBaseMutex);
  if (gBase.load(std::memory_order_relaxed) == nullptr && out.size() < sizeof gBaseStorage) {
    std::memcpy(gBaseStorage, out.c_str(), out.size() + 1);
    gBase.store(gBaseStorage, std::memory_order_release);
  }
  pthread_mutex_unlock(&gBaseMutex);
  return true;
}

bool appendStatePath(qxhtl::String& out, const char* subdirectory, const char* name, qxerr::Status& status) {
  out.append("/", status);
  out.append(kStateDirectoryName, status);
  if (subdirectory != nullptr && subdirectory[0] != '\0') {
    out.append("/", status);
    out.append(subdirectory, status);
  }
  if (name != nullptr) {
    out.append("/", status);
    out.append(name, status);
  }
  return !status.isError();
}

// Makes the directories of a path. A directory that cannot be made shows as
// the failure to open a file in it; only a lack of memory is the caller's.
void makeStateDirectories(const char* path, qxerr::Status& status) {
  qxerr::Status scratch;
  makeDirectories(path, &makeDirectory, scratch, nullptr);
  if (scratch.code == qxrt::kMemoryFull) status.mergeFrom(scratch, nullptr);
}

}  // namespace

void makeDirectories(const char* path, tMakeDirectoryStep step, qxerr::Status& status, bool* existed) noexcept {
  if (status.isError() || path == nullptr || step == nullptr) return;
  qxhtl::String work(path, status);
  if (status.isError()) return;
  const size_t fullLength = work.size();
  char* text = work.data();
  bool allExisted = true;
  // Cut the last component off while its parent is missing. Every cut leaves
  // a NUL inside the full length, so the cuts need no list of their own.
  for (;;) {
    bool levelExisted = false;
    step(text, status, &levelExisted);
    if (!status.isError()) {
      allExisted = allExisted && levelExisted;
      break;
    }
    if (status.code != qxrt::kResourceNotFound) return;
    char* slash = std::strrchr(text, '/');
    if (slash == nullptr || slash == text) return;
    *slash = '\0';
    status.code = 0;
    status.resetDetail(nullptr);
  }
  // Put the separators back, shortest path first, and make each level.
  for (size_t at = std::strlen(text); at < fullLength; at = std::strlen(text)) {
    text[at] = '/';
    bool levelExisted = false;
    step(text, status, &levelExisted);
    if (status.isError()) return;
    allExisted = allExisted && levelExisted;
  }
  if (existed != nullptr) *existed = *existed && allExisted;
}

void sharedStateDirectory(const char* subdirectory, qxhtl::String& out, qxerr::Status& status) noexcept {
  if (!stateBase(out, status) || !appendStatePath(out, subdirectory, nullptr, status)) return;
  makeStateDirectories(out.c_str(), status);
}

int openStateFile(const char* subdirectory, const char* name, tStateFileOpen how, qxhtl::String& path, int& error,
                  qxerr::Status& status) noexcept {
  error = 0;
  if (status.isError()) return -1;
  qxhtl::String base;
  if (!stateBase(base, status) || !path.assign(base, status) || !appendStatePath(path, subdirectory, name, status)) {
    return -1;
  }
  if (!isPlainName(name) || !isPlainName(subdirectory)) {
    error = EINVAL;
    return -1;
  }
  if (how == tStateFileOpen::kOpenOrCreate) {
    qxhtl::String directory;
    if (!directory.assign(base, status) || !appendStatePath(directory, subdirectory, nullptr, status)) return -1;
    makeStateDirectories(directory.c_str(), status);
    if (status.isError()) return -1;
  }
  tDescriptor directory(openCheckedDirectory(base.c_str(), subdirectory, error));
  if (directory.get() < 0) return -1;
  int flags = O_RDWR | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC;
  if (how == tStateFileOpen::kOpenOrCreate) flags |= O_CREAT;
  tDescriptor file(openat(directory.get(), name, flags, kFileMode));
  if (file.get() < 0) {
    error = errno;
    return -1;
  }
  struct stat info {};
  if (fstat(file.get(), &info) != 0) {
    error = errno;
    return -1;
  }
  if (!S_ISREG(info.st_mode)) {
    error = EINVAL;
    return -1;
  }
  if (info.st_uid != geteuid()) {
    error = EPERM;
    return -1;
  }
  // The umask may have narrowed the creation mode; the owner needs both.
  if (fchmod(file.get(), kFileMode) != 0) {
    error = errno;
    return -1;
  }
  return file.release();
}

void removeStateFile(const char* subdirectory, const char* name) noexcept {
  if (!isPlainName(name) || !isPlainName(subdirectory)) return;
  qxerr::Status scratch;
  qxhtl::String base;
  if (!stateBase(base, scratch)) return;
  int error = 0;
  tDescriptor directory(openCheckedDirectory(base.c_str(), subdirectory, error));
  if (directory.get() >= 0) unlinkat(directory.get(), name, 0);
}

void forEachStateFile(const char* subdirectory, const char* prefix, tStateFileVisitor visit, void* user) noexcept {
  if (!isPlainName(subdirectory) || prefix == nullptr || visit == nullptr) return;
  qxerr::Status scratch;
  qxhtl::String base;
  if (!stateBase(base, scratch)) return;
  int error = 0;
  int fd = openCheckedDirectory(base.c_str(), subdirectory, error);
  if (fd < 0) return;
  DIR* listing = fdopendir(fd);
  if (listing == nullptr) {
    close(fd);
    return;
  }
  const size_t prefixLength = std::strlen(prefix);
  while (const dirent* entry = readdir(listing)) {
    if (std::strncmp(entry->d_name, prefix, prefixLength) != 0) continue;
    struct stat info {};
    if (fstatat(dirfd(listing), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (!S_ISREG(info.st_mode) || info.st_uid != geteuid()) continue;
    visit(entry->d_name, user);
  }
  closedir(listing);
}

}  // namespace qxslid
