#include "qxslid/sharedStateDir.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "qxerr/Status.h"
#include "qxerr/translatorBlock.h"
#include "qxjson/json.h"
#include "qxpalu/fork.h"
#include "qxrt/codes.h"
#include "qxrt/fileUtil.h"
#include "qxrt/shortage.h"
#include "qxrt/stdpath.h"
#include "qxrt/stdpathTable.h"

namespace qxslid {
namespace {

constexpr mode_t kFileMode = 0600;
constexpr int kBaseFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
constexpr int kDirectoryFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// What the usage item before "Reason" calls the path.
constexpr char kRefusedSubject[] = "Refused";
constexpr char kNotOpenedSubject[] = "Not opened";
constexpr char kFileSubject[] = "File";
// What to do about a full file system or a used-up quota: the directory, the
// variable.
constexpr char kFreeSpaceRemedy[] =
    "free space on the file system that holds %s, or set %s to a directory on another file system";

class tDescriptor {
 public:
  explicit tDescriptor(int fd) noexcept : _fd(fd) {}
  ~tDescriptor() { reset(-1); }
  tDescriptor(const tDescriptor&) = delete;
  tDescriptor& operator=(const tDescriptor&) = delete;
  int get() const noexcept { return _fd; }
  int release() noexcept {
    int fd = _fd;
    _fd = -1;
    return fd;
  }
  void reset(int fd) noexcept {
    if (_fd >= 0) close(_fd);
    _fd = fd;
  }

 private:
  int _fd;
};

// A single path component: never a way into another directory.
bool isPlainName(const char* name) {
  if (name == nullptr || name[0] == '\0' || std::strchr(name, '/') != nullptr) return false;
  return std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0;
}

// 0, or the errno that describes why the directory is not trusted; `info`
// holds what fstat found.
int checkDirectory(int fd, struct stat& info) {
  if (fstat(fd, &info) != 0) return errno;
  if (!S_ISDIR(info.st_mode)) return ENOTDIR;
  if (qxrt::ownerOf(info) != geteuid()) return EPERM;
  if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0) return EACCES;
  return 0;
}

// The standard directory may be shared (/tmp, /var/lib), but whoever may
// write one that is not sticky may move "qx-dmm" away and split the table:
// EACCES then, else 0.
int checkBase(int fd, struct stat& info) {
  if (fstat(fd, &info) != 0) return errno;
  if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0 && (info.st_mode & S_ISVTX) == 0) return EACCES;
  return 0;
}

bool variableSet() {
  const char* value = secure_getenv(kSharedStateVariable);
  return value != nullptr && value[0] != '\0';
}

// The reason and remedy of a process or a system without a free descriptor,
// noted for the thread.
void describeShortage(tStateRefusal& refusal, int error) {
  refusal.subject = kNotOpenedSubject;
  const qxrt::tShortage shortage = qxrt::shortageOfErrno(error);
  qxrt::noteShortage(shortage);
  qxrt::tShortageWords words;
  qxrt::describeShortage(shortage, words);
  std::snprintf(refusal.reason, sizeof refusal.reason, "%s", words.reason);
  std::snprintf(refusal.remedy, sizeof refusal.remedy, "%s", words.remedy);
}

// What a level of the walk is.
enum class tLevel {
  kBase,       // the standard directory
  kDirectory,  // "qx-dmm" or one of its subdirectories
  kFile,
};

// Fills the refusal of `path` for the errno a step failed with: `info` is
// what fstat found (null when nothing was opened), `parent` and `name` where
// the path was opened from, to tell a symbolic link (-1: not opened from a
// directory), `madeError` the errno of a failed attempt to make it.
struct tRefused {
  tLevel level;
  const char* path;
  int error;
  const struct stat* info;
  int parent;
  const char* name;
  int madeError;
};

// What to do about a level that could not be made.
void describeUnmade(tStateRefusal& refusal, const tRefused& r) {
  const bool set = variableSet();
  if (r.level == tLevel::kBase && set) {
    std::snprintf(refusal.remedy, sizeof refusal.remedy,
                  "make the directory %s names, or set it to the absolute path of a directory you may write",
                  kSharedStateVariable);
  } else if (r.madeError == EROFS) {
    std::snprintf(refusal.remedy, sizeof refusal.remedy,
                  set ? "set %s to a directory on a file system mounted read-write"
                      : "set %s to the absolute path of a directory of your own on a file system mounted "
                        "read-write (at most 254 bytes)",
                  kSharedStateVariable);
  } else if (r.madeError == ENOSPC || r.madeError == EDQUOT) {
    std::snprintf(refusal.remedy, sizeof refusal.remedy, kFreeSpaceRemedy, r.path, kSharedStateVariable);
  } else if (set) {
    std::snprintf(refusal.remedy, sizeof refusal.remedy, "set %s to the absolute path of a directory you may write",
                  kSharedStateVariable);
  } else {
    std::snprintf(refusal.remedy, sizeof refusal.remedy,
                  "set %s to the absolute path of a directory of your own (at most 254 bytes), or run as a user "
                  "who may write the standard directory",
                  kSharedStateVariable);
  }
}

void describeRefusal(tStateRefusal* refusal, const tRefused& r) {
  if (refusal == nullptr) return;
  qxerr::Status growth;
  refusal->path.assign(r.path, growth);
  refusal->subject = kRefusedSubject;
  if (isDescriptorShortage(r.error)) {
    describeShortage(*refusal, r.error);
    return;
  }
  struct stat link {};
  const bool isLink = r.parent >= 0 && fstatat(r.parent, r.name, &link, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(link.st_mode);
  const char* what = r.level == tLevel::kFile ? "the file" : "the directory";
  if (isLink) {
    std::snprintf(refusal->reason, sizeof refusal->reason, "a symbolic link");
    std::snprintf(refusal->remedy, sizeof refusal->remedy, "remove the link: %s is made again in its place", what);
  } else if (r.level == tLevel::kBase && r.error == EACCES && r.info != nullptr) {
    std::snprintf(refusal->reason, sizeof refusal->reason,
                  "writable by group or others and not sticky (owner uid %u, mode %04o)",
                  static_cast<unsigned>(qxrt::ownerOf(*r.info)), static_cast<unsigned>(r.info->st_mode & 07777));
    std::snprintf(refusal->remedy, sizeof refusal->remedy,
                  "make it sticky (chmod +t %s) or remove the write permission of group and others (chmod go-w %s), "
                  "or set %s to a directory of your own",
                  r.path, r.path, kSharedStateVariable);
  } else if (r.error == EPERM && r.info != nullptr) {
    std::snprintf(refusal->reason, sizeof refusal->reason, "owned by uid %u, not by this process's user (uid %u)",
                  static_cast<unsigned>(qxrt::ownerOf(*r.info)), static_cast<unsigned>(geteuid()));
    std::snprintf(refusal->remedy, sizeof refusal->remedy,
                  "remove it (%s is made again for uid %u), or set %s to a directory of your own", what,
                  static_cast<unsigned>(geteuid()), kSharedStateVariable);
  } else if (r.error == EACCES && r.info != nullptr) {
    std::snprintf(refusal->reason, sizeof refusal->reason, "writable by group or others (mode %04o)",
                  static_cast<unsigned>(r.info->st_mode & 07777));
    std::snprintf(refusal->remedy, sizeof refusal->remedy, "remove the write permission of group and others: chmod go-w %s",
                  r.path);
  } else if (r.error == ENOTDIR && r.level == tLevel::kBase) {
    std::snprintf(refusal->reason, sizeof refusal->reason, "not a directory");
    std::snprintf(refusal->remedy, sizeof refusal->remedy, "set %s to the absolute path of a directory of your own",
                  kSharedStateVariable);
  } else if (r.error == ENOTDIR || r.error == EINVAL) {
    std::snprintf(refusal->reason, sizeof refusal->reason,
                  r.level == tLevel::kFile ? "not a regular file" : "not a directory");
    std::snprintf(refusal->remedy, sizeof refusal->remedy, "remove it: %s is made again in its place", what);
  } else if (r.madeError != 0 && r.error == r.madeError) {
    std::snprintf(refusal->reason, sizeof refusal->reason, "cannot be made: %s", std::strerror(r.madeError));
    describeUnmade(*refusal, r);
  } else {
    std::snprintf(refusal->reason, sizeof refusal->reason, "%s", std::strerror(r.error));
    std::snprintf(refusal->remedy, sizeof refusal->remedy, "check the permissions of %s and the directories above it",
                  r.path);
  }
}

// The path of a level below the standard directory.
void levelPath(qxhtl::String& out, const char* base, const char* first, const char* second = nullptr) {
  qxerr::Status growth;
  out.assign(base, growth);
  out.append("/", growth);
  out.append(first, growth);
  if (second != nullptr) {
    out.append("/", growth);
    out.append(second, growth);
  }
}

// Makes the standard directory and its missing parents, as it is named.
// Returns the errno of a level that could not be made, else 0; only a lack
// of memory goes into `status`.
int makeBase(const char* base, qxerr::Status& status) {
  qxerr::Status scratch;
  makeDirectories(base, &makeDirectory, scratch, nullptr);
  if (scratch.code == qxrt::kMemoryFull) status.mergeFrom(scratch, nullptr);
  if (!scratch.isError() || scratch.detail == nullptr) return 0;
  return jsonGetInt32(jsonFindMember(jsonFindMember(scratch.detail, "internal_error"), "code"), 0, nullptr);
}

// Opens the level `name` of the checked directory `parent`, made there first
// when `make` asks: relative to a parent opened without following a link and
// checked, so nothing is ever made through a link. -1 and `error` when it is
// missing or fails a check.
int openLevel(int parent, const char* name, const char* path, bool make, int& error, tStateRefusal* refusal) {
  int madeError = make ? qxrt::makeDirectoryAt(parent, name, path) : 0;
  if (madeError == EEXIST) madeError = 0;
  tDescriptor level(openat(parent, name, kDirectoryFlags));
  struct stat info {};
  if (level.get() < 0) {
    error = errno;
    if (error == ENOENT && madeError != 0) error = madeError;
    describeRefusal(refusal, {tLevel::kDirectory, path, error, nullptr, parent, name, madeError});
    return -1;
  }
  if ((error = checkDirectory(level.get(), info)) != 0) {
    describeRefusal(refusal, {tLevel::kDirectory, path, error, &info, -1, nullptr, 0});
    return -1;
  }
  return level.release();
}

// The checked "qx-dmm" directory, or its checked subdirectory, each level
// made first where `make` asks. The standard directory itself is
// configuration: it is opened as it is named, made with its parents when it
// is missing, and refused only when others may write it and it is not
// sticky. -1 and `error` when a level is missing or fails a check; a lack of
// memory goes into `status`.
int openLevels(const char* base, const char* subdirectory, bool make, int& error, qxerr::Status& status,
               tStateRefusal* refusal = nullptr) {
  int madeError = 0;
  tDescriptor root(open(base, kBaseFlags));
  if (root.get() < 0 && errno == ENOENT && make) {
    madeError = makeBase(base, status);
    if (status.isError()) return -1;
    root.reset(open(base, kBaseFlags));
  }
  struct stat info {};
  if (root.get() < 0) {
    error = errno;
    if (error == ENOENT && madeError != 0) error = madeError;
    describeRefusal(refusal, {tLevel::kBase, base, error, nullptr, -1, nullptr, madeError});
    return -1;
  }
  if ((error = checkBase(root.get(), info)) != 0) {
    describeRefusal(refusal, {tLevel::kBase, base, error, &info, -1, nullptr, 0});
    return -1;
  }
  qxhtl::String level;
  levelPath(level, base, kStateDirectoryName);
  tDescriptor state(openLevel(root.get(), kStateDirectoryName, level.c_str(), make, error, refusal));
  if (state.get() < 0 || subdirectory == nullptr || subdirectory[0] == '\0') return state.release();
  levelPath(level, base, kStateDirectoryName, subdirectory);
  return openLevel(state.get(), subdirectory, level.c_str(), make, error, refusal);
}

// The standard directory, kept once it was found: the session table is torn
// down at exit after the runtime's standard-directory table has been freed,
// and still removes its files then.
std::atomic<const char*> gBase{nullptr};
char gBaseStorage[PATH_MAX];
// Every fork holds it: a child never finds it held by a thread it does not have.
tPalForkMutex gBaseMutex{"state folder"};

bool stateBase(qxhtl::String& out, qxerr::Status& status) {
  if (status.isError()) return false;
  if (const char* base = gBase.load(std::memory_order_acquire)) return out.assign(base, status);
  stdpathSharedStateDir(out, status);
  if (status.isError()) return false;
  gBaseMutex.lock();
  if (gBase.load(std::memory_order_relaxed) == nullptr && out.size() < sizeof gBaseStorage) {
    std::memcpy(gBaseStorage, out.c_str(), out.size() + 1);
    gBase.store(gBaseStorage, std::memory_order_release);
  }
  gBaseMutex.unlock();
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
  qxhtl::String base;
  if (!stateBase(base, status) || !out.assign(base, status) || !appendStatePath(out, subdirectory, nullptr, status)) {
    return;
  }
  if (subdirectory != nullptr && subdirectory[0] != '\0' && !isPlainName(subdirectory)) return;
  int error = 0;
  tDescriptor made(openLevels(base.c_str(), subdirectory, true, error, status));
}

int openStateFile(const char* subdirectory, const char* name, tStateFileOpen how, qxhtl::String& path, int& error,
                  qxerr::Status& status, tStateRefusal* refusal) noexcept {
  error = 0;
  if (status.isError()) return -1;
  qxhtl::String base;
  if (!stateBase(base, status) || !path.assign(base, status) || !appendStatePath(path, subdirectory, name, status)) {
    return -1;
  }
  if (refusal != nullptr) {
    qxerr::Status growth;
    refusal->base.assign(base, growth);
  }
  if (!isPlainName(name) || !isPlainName(subdirectory)) {
    error = EINVAL;
    describeRefusal(refusal, {tLevel::kFile, path.c_str(), error, nullptr, -1, nullptr, 0});
    return -1;
  }
  const bool make = how == tStateFileOpen::kOpenOrCreate;
  tDescriptor directory(openLevels(base.c_str(), subdirectory, make, error, status, refusal));
  if (status.isError()) return -1;
  if (directory.get() < 0) {
    // Without a descriptor nothing was refused: the file is what was not opened.
    if (refusal != nullptr && isDescriptorShortage(error)) {
      qxerr::Status growth;
      refusal->path.assign(path, growth);
    }
    return -1;
  }
  int flags = O_RDWR | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC;
  if (make) flags |= O_CREAT;
  tDescriptor file(qxrt::aboveStandardStreams(openat(directory.get(), name, flags, kFileMode)));
  struct stat info {};
  if (file.get() < 0) {
    error = errno;
  } else if (fstat(file.get(), &info) != 0) {
    error = errno;
  } else if (!S_ISREG(info.st_mode)) {
    error = EINVAL;
  } else if (qxrt::ownerOf(info) != geteuid()) {
    error = EPERM;
  } else if (fchmod(file.get(), kFileMode) != 0) {
    // The umask may have narrowed the creation mode; the owner needs both.
    error = errno;
  } else {
    return file.release();
  }
  describeRefusal(refusal,
                  {tLevel::kFile, path.c_str(), error, file.get() >= 0 ? &info : nullptr, directory.get(), name, 0});
  return -1;
}

void describeStateFileError(const char* subdirectory, const char* name, int error, tStateRefusal& refusal) noexcept {
  qxerr::Status growth;
  qxhtl::String base;
  if (!stateBase(base, growth)) return;
  refusal.base.assign(base, growth);
  refusal.path.assign(base, growth);
  appendStatePath(refusal.path, subdirectory, name, growth);
  if (isDescriptorShortage(error)) {
    describeShortage(refusal, error);
    return;
  }
  refusal.subject = kFileSubject;
  qxhtl::String directory;
  directory.assign(base, growth);
  appendStatePath(directory, subdirectory, nullptr, growth);
  if (error == ENOSPC || error == EDQUOT) {
    std::snprintf(refusal.reason, sizeof refusal.reason, "its space cannot be reserved: %s",
                  error == ENOSPC ? "the file system is full" : "the user's disk quota is used up");
    std::snprintf(refusal.remedy, sizeof refusal.remedy, kFreeSpaceRemedy, directory.c_str(), kSharedStateVariable);
  } else {
    std::snprintf(refusal.reason, sizeof refusal.reason, "%s", std::strerror(error));
    std::snprintf(refusal.remedy, sizeof refusal.remedy, "check the file system that holds %s", directory.c_str());
  }
}

void addStateRefusalItems(tElaborationWriter& items, const tStateRefusal& refusal) noexcept {
  qxerr::Status growth;
  qxhtl::String directory;
  directory.assign(refusal.base, growth);
  if (variableSet()) {
    directory.append(" (", growth);
    directory.append(kSharedStateVariable, growth);
    directory.append(")", growth);
  } else {
    directory.append(" (the standard directory \"sharedstatedir\"; ", growth);
    directory.append(kSharedStateVariable, growth);
    directory.append(" is not set)", growth);
  }
  addUsageItem(items, "Shared-state directory", directory.c_str());
  addSetupItems(items, refusal.subject, refusal.path.c_str(), refusal.reason, refusal.remedy);
}

bool stateDirectoryIdentity(uint64_t& device, uint64_t& inode, qxerr::Status& status) noexcept {
  qxhtl::String base;
  if (!stateBase(base, status)) return false;
  int error = 0;
  tDescriptor directory(openLevels(base.c_str(), nullptr, false, error, status));
  struct stat info {};
  if (directory.get() < 0 || fstat(directory.get(), &info) != 0) return false;
  device = static_cast<uint64_t>(info.st_dev);
  inode = static_cast<uint64_t>(info.st_ino);
  return true;
}

void removeStateFile(const char* subdirectory, const char* name) noexcept {
  if (!isPlainName(name) || !isPlainName(subdirectory)) return;
  qxerr::Status scratch;
  qxhtl::String base;
  if (!stateBase(base, scratch)) return;
  int error = 0;
  tDescriptor directory(openLevels(base.c_str(), subdirectory, false, error, scratch));
  if (directory.get() >= 0) unlinkat(directory.get(), name, 0);
}

void forEachStateFile(const char* subdirectory, const char* prefix, tStateFileVisitor visit, void* user) noexcept {
  if (!isPlainName(subdirectory) || prefix == nullptr || visit == nullptr) return;
  qxerr::Status scratch;
  qxhtl::String base;
  if (!stateBase(base, scratch)) return;
  int error = 0;
  int fd = openLevels(base.c_str(), subdirectory, false, error, scratch);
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
    if (!S_ISREG(info.st_mode) || qxrt::ownerOf(info) != geteuid()) continue;
    visit(entry->d_name, user);
  }
  closedir(listing);
}

}  // namespace qxslid
