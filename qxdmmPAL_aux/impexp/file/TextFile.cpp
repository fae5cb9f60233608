#include "impexp/file/TextFile.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <fcntl.h>
#include <linux/fs.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "impexp/importexport/errors.h"
#include "qxerr/translatorBlock.h"
#include "qxneutral/monotonicSleep.h"
#include "qxrt/errnoRecord.h"
#include "qxrt/shortage.h"

namespace impexp {

namespace {
constexpr char kReaderUnit[] = "impexp/file/TextFileReader";
constexpr char kWriterUnit[] = "impexp/file/TextFileWriter";
constexpr int kTemporaryNameAttempts = 64;
// Links followed before a chain counts as a loop (the kernel's own limit).
constexpr int kMaxLinkHops = 40;
constexpr char kFifoWithoutReader[] = "The FIFO has no reader";
// A document another program keeps locked: the translator's terms of what
// holds the call up and that it works once that program has finished.
constexpr char kBeingWritten[] = "kImpexpDocumentBeingWritten";
constexpr char kInUse[] = "kImpexpDocumentInUse";
// A path that names no regular file: the translator's terms of what it names.
constexpr char kPathIsFolder[] = "kImpexpPathIsFolder";
constexpr char kPathIsSocket[] = "kImpexpPathIsSocket";
constexpr char kPathIsDevice[] = "kImpexpPathIsDevice";
constexpr char kPathIsFIFO[] = "kImpexpPathIsFIFO";
// Another user's link or file in a shared sticky folder: the translator's
// terms of why it is not followed or not written.
constexpr char kLinkOfAnotherUser[] = "kImpexpLinkOfAnotherUser";
constexpr char kFileOfAnotherUser[] = "kImpexpFileOfAnotherUser";
// The longest pause between two tries of a lock.
constexpr std::chrono::milliseconds kLongestLockPause{20};

// The system's text of `error`.
std::string systemReason(int error) {
  errno = error;
  tErrnoRecord record;
  captureErrno(record);
  return record.text != nullptr ? record.text : "Unknown error";
}

[[noreturn]] void readFailure(const std::string& path, uint32_t line, bool withComment,
                              const char* cause = nullptr) {
  raise(kErrReadingFile, {kReaderUnit, line}, [&](tElaborationWriter& items) {
    if (withComment) addCommentItem(items, "Failed to read file");
    // The cause first: its line follows the code's text.
    if (cause != nullptr) items.addUsageElaboration(cause);
    addUsageItem(items, kUsageFilePath, path.c_str());
  });
}

// After the system's reason, when `error` says memory or descriptors ran
// short: that, in words, and what to do.
void addShortageItems(tElaborationWriter& items, int error) {
  const qxrt::tShortage shortage = qxrt::shortageOfErrno(error);
  if (shortage == qxrt::tShortage::kNone) return;
  qxrt::tShortageWords words;
  qxrt::describeShortage(shortage, words);
  addUsageItem(items, kUsageReason, words.reason);
  addUsageItem(items, kUsageRemedy, words.remedy);
}

// A document that could not be opened, with the system's reason.
[[noreturn]] void openFailure(const std::string& path, uint32_t line, int error) {
  const std::string reason = systemReason(error);
  raise(kErrReadingFile, {kReaderUnit, line}, [&](tElaborationWriter& items) {
    addUsageItem(items, kUsageFilePath, path.c_str());
    addUsageItem(items, kUsageSystemError, reason.c_str());
    addShortageItems(items, error);
  });
}

// Not the system's failure (another program holds the document, the path
// names a socket): the translator's term of the cause, then the path.
[[noreturn]] void writeRefused(const std::string& path, uint32_t line, const char* cause) {
  raise(kErrWritingFile, {kWriterUnit, line}, [&](tElaborationWriter& items) {
    items.addUsageElaboration(cause);
    addUsageItem(items, kUsageFilePath, path.c_str());
  });
}

// The term of what a path names that is no regular file; null for a regular
// file.
const char* kindOf(mode_t mode) {
  if (S_ISDIR(mode)) return kPathIsFolder;
  if (S_ISSOCK(mode)) return kPathIsSocket;
  if (S_ISCHR(mode) || S_ISBLK(mode)) return kPathIsDevice;
  if (S_ISFIFO(mode)) return kPathIsFIFO;
  return nullptr;
}

[[noreturn]] void writeFailure(const std::string& path, uint32_t line, const char* reason, int error = 0) {
  raise(kErrWritingFile, {kWriterUnit, line}, [&](tElaborationWriter& items) {
    addUsageItem(items, kUsageFilePath, path.c_str());
    addUsageItem(items, kUsageSystemError, reason);
    addShortageItems(items, error);
  });
}

// The reason is the system's text of `error`.
[[noreturn]] void writeFailure(const std::string& path, uint32_t line, int error) {
  writeFailure(path, line, systemReason(error).c_str(), error);
}

// One write: the calls it makes, the caller's path for its failures, the text.
struct tJob {
  FileSystemInterface& files;
  const std::string& path;
  const char* data;
  size_t length;
};

// A descriptor closed when it goes out of scope, unless closed before.
class tDescriptor {
 public:
  tDescriptor(FileSystemInterface& files, int fd) : _files(files), _fd(fd) {}
  ~tDescriptor() {
    if (_fd >= 0) _files.close(_fd);
  }
  tDescriptor(const tDescriptor&) = delete;
  tDescriptor& operator=(const tDescriptor&) = delete;
  int get() const { return _fd; }
  // False, with errno, when the close fails.
  bool close() {
    int fd = _fd;
    _fd = -1;
    return _files.close(fd) == 0;
  }

 private:
  FileSystemInterface& _files;
  int _fd;
};

// The new file beside the target. It has no name while it is written where
// the file system allows that (O_TMPFILE), so a process killed meanwhile
// leaves nothing behind; a name it was given is removed when it goes out of
// scope, unless the file took the target's name.
class tTemporary {
 public:
  tTemporary(FileSystemInterface& files, int directory) : _files(files), _directory(directory) {}
  ~tTemporary() { discard(); }
  tTemporary(const tTemporary&) = delete;
  tTemporary& operator=(const tTemporary&) = delete;
  int fd() const { return _fd; }
  const char* name() const { return _name.c_str(); }
  void opened(int fd, std::string name) {
    _fd = fd;
    _name = std::move(name);
  }
  void named(std::string name) { _name = std::move(name); }
  // False, with errno, when the close fails.
  bool close() {
    int fd = _fd;
    _fd = -1;
    return _files.close(fd) == 0;
  }
  // Closes the file and removes its name: nothing of it is left.
  void discard() {
    if (_fd >= 0) _files.close(_fd);
    _fd = -1;
    if (!_name.empty()) _files.unlinkat(_directory, _name.c_str());
    _name.clear();
  }
  // The name is the target's now: it stays.
  void renamed() { _name.clear(); }

 private:
  FileSystemInterface& _files;
  int _directory;
  int _fd = -1;
  std::string _name;
};

enum class tLock { kTaken, kBusy, kNone };

// Takes a lock of `type` on the whole file, trying again for at most `wait`
// while another open file holds a conflicting one: kTaken, or kBusy when it
// was never given. kNone where the file system keeps no such locks; the file
// is then used without one.
tLock lockWhole(FileSystemInterface& files, int fd, short type, std::chrono::milliseconds wait) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + wait;
  std::chrono::milliseconds pause{1};
  for (;;) {
    if (files.lockWhole(fd, type) == 0) return tLock::kTaken;
    if (errno != EAGAIN && errno != EACCES && errno != EINTR) return tLock::kNone;
    Clock::time_point now = Clock::now();
    if (now >= deadline) return tLock::kBusy;
    // Each pause runs to a deadline of its own: a signal does not stretch it.
    const auto step =
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::min<Clock::duration>(pause, deadline - now));
    qxneutral::sleepFor(static_cast<uint64_t>(step.count()));
    pause = std::min(pause * 2, kLongestLockPause);
  }
}

// Writes the whole text at the file's position, or from its start (`fromStart`,
// over what the file holds there).
bool writeAll(FileSystemInterface& files, int fd, const char* data, size_t length, bool fromStart = false) {
  off_t offset = 0;
  while (length > 0) {
    ssize_t written = fromStart ? files.pwrite(fd, data, length, offset) : files.write(fd, data, length);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += written;
    offset += written;
    length -= static_cast<size_t>(written);
  }
  return true;
}

// The folder part of a path with its final "/"; empty for a bare name.
std::string folderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Whether what `info` describes at `path` may be used by the caller where
// it lies: in a folder others may write whose sticky bit keeps them from
// removing what is not theirs (/tmp and its like), only what the caller or
// the folder's owner owns. These are the kernel's rules for the links it
// follows and the files and FIFOs it opens to create there
// (protected_symlinks, protected_regular, protected_fifos), which it cannot
// apply to a link the writer reads itself.
bool mayUseThere(const tJob& job, const std::string& path, const struct stat& info) {
  const std::string folder = folderOf(path) + ".";
  struct stat folderInfo {};
  if (job.files.lstat(folder.c_str(), &folderInfo) != 0) writeFailure(job.path, 142, errno);
  const mode_t shared = S_ISVTX | S_IWOTH;
  if ((folderInfo.st_mode & shared) != shared) return true;
  return info.st_uid == job.files.geteuid() || info.st_uid == folderInfo.st_uid;
}

// The file a write lands in: the end of the chain of symbolic links that
// starts at the path; a link that leads nowhere names the file to make.
// False when that file does not exist. Another user's link, file or FIFO in
// a shared sticky folder is refused.
bool resolveTarget(const tJob& job, std::string& target, struct stat& info) {
  target = job.path;
  for (int hops = 0;; ++hops) {
    if (job.files.lstat(target.c_str(), &info) != 0) {
      if (errno == ENOENT) return false;
      writeFailure(job.path, 141, errno);
    }
    if (!S_ISLNK(info.st_mode)) {
      if ((S_ISREG(info.st_mode) || S_ISFIFO(info.st_mode)) && !mayUseThere(job, target, info)) {
        writeRefused(job.path, 143, kFileOfAnotherUser);
      }
      return true;
    }
    if (!mayUseThere(job, target, info)) writeRefused(job.path, 145, kLinkOfAnotherUser);
    if (hops == kMaxLinkHops) writeFailure(job.path, 144, ELOOP);
    std::string link(PATH_MAX, '\0');
    ssize_t size = job.files.readlink(target.c_str(), link.data(), link.size());
    if (size < 0) writeFailure(job.path, 147, errno);
    if (static_cast<size_t>(size) == link.size()) writeFailure(job.path, 148, ENAMETOOLONG);
    link.resize(static_cast<size_t>(size));
    if (link.empty() || link[0] != '/') link.insert(0, folderOf(target));
    target = std::move(link);
  }
}

// Gives a new file a name no other file has beside it: `make(name)` makes
// the file under the name, or links it there, and returns 0, or -1 with
// errno. 0 with the name in `name`, or -1 with errno when no name could be
// given. A file system that takes no name as long as the usual one gets a
// short one.
template <class Make>
int giveTemporaryName(std::string& name, Make make) {
  static std::atomic<unsigned> sequence{0};
  bool shortName = false;
  for (int attempt = 0; attempt < kTemporaryNameAttempts; ++attempt) {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    unsigned number = sequence++;
    char text[64];
    if (shortName) {
      std::snprintf(text, sizeof text, ".qx%06lx", (number ^ static_cast<unsigned long>(now.tv_nsec)) & 0xFFFFFFul);
    } else {
      std::snprintf(text, sizeof text, ".qxaux-%ld-%u-%lx.tmp", static_cast<long>(getpid()), number,
                    static_cast<unsigned long>(now.tv_nsec));
    }
    if (make(text) == 0) {
      name = text;
      return 0;
    }
    if (errno == ENAMETOOLONG && !shortName) {
      shortName = true;
      continue;
    }
    if (errno != EEXIST) return -1;
  }
  errno = EEXIST;
  return -1;
}

// A new, exclusively created file in `directory` with the rights `mode`
// (less the umask), its name in `name`; -1 with errno when none can be made.
int createTemporary(FileSystemInterface& files, int directory, mode_t mode, std::string& name) {
  int fd = -1;
  giveTemporaryName(name, [&](const char* text) {
    fd = files.openat(directory, text, O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, mode);
    return fd >= 0 ? 0 : -1;
  });
  return fd;
}

// A new file without a name in `directory` with the rights `mode` (less the
// umask); -1 with errno when none can be made.
int createUnnamed(FileSystemInterface& files, int directory, mode_t mode) {
  return files.openat(directory, ".", O_TMPFILE | O_WRONLY | O_NOCTTY | O_CLOEXEC, mode);
}

// The rights a new file starts with: a replacement no more than the document
// it replaces, so that no one reads the new text through its temporary name
// who may not read the document; a new document 0666 less the umask.
mode_t creationMode(const struct stat* old) { return old != nullptr ? (old->st_mode & 0777) : 0666; }

// Whether a failed O_TMPFILE open says that the file system (EOPNOTSUPP) or
// the kernel (EISDIR, EINVAL) makes no file without a name.
bool unnamedUnsupported(int error) { return error == EOPNOTSUPP || error == EISDIR || error == EINVAL; }

// Gives the unnamed file a temporary name in `directory`, through its entry
// in /proc; 0, or -1 with errno.
int nameUnnamed(FileSystemInterface& files, int directory, int fd, std::string& name) {
  char self[64];
  std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
  return giveTemporaryName(
      name, [&](const char* text) { return files.linkat(AT_FDCWD, self, directory, text, AT_SYMLINK_FOLLOW); });
}

// Whether a failed naming says that the directory takes no new entry, which
// a named temporary would meet as well.
bool directoryFull(int error) { return error == ENOSPC || error == EDQUOT || error == EIO; }

// Gives the new file the old one's group and mode; false when it cannot.
bool takeOver(FileSystemInterface& files, int fd, const struct stat& old) {
  struct stat info {};
  if (files.fstat(fd, &info) != 0) return false;
  // The group first: a change of group clears the set-id bits.
  if (info.st_gid != old.st_gid && files.fchown(fd, static_cast<uid_t>(-1), old.st_gid) != 0) return false;
  return files.fchmod(fd, old.st_mode & 07777) == 0;
}

// Reads what an extended-attribute call gives (`read(buffer, size)`, which
// tells the size for size 0): the size first, then the bytes, and again when
// they grew in between (ERANGE). False, with errno, when a call fails.
template <class Read>
bool readAttributeCall(std::string& out, Read read) {
  for (;;) {
    ssize_t size = read(nullptr, 0);
    if (size < 0) return false;
    out.resize(static_cast<size_t>(size));
    if (size == 0) return true;
    ssize_t got = read(out.data(), out.size());
    if (got >= 0) {
      out.resize(static_cast<size_t>(got));
      return true;
    }
    if (errno != ERANGE) return false;
  }
}

// The names of a file's extended attributes; false, with errno, when they
// cannot be listed. A file system without them gives none.
bool attributeNames(FileSystemInterface& files, int fd, std::vector<std::string>& names) {
  names.clear();
  std::string list;
  if (!readAttributeCall(list, [&](char* buffer, size_t size) { return files.listAttributes(fd, buffer, size); })) {
    return errno == ENOTSUP;
  }
  for (size_t start = 0; start < list.size();) {
    size_t end = list.find('\0', start);
    if (end == std::string::npos) end = list.size();
    if (end > start) names.emplace_back(list, start, end - start);
    start = end + 1;
  }
  return true;
}

// The value of one extended attribute; false, with errno, when it cannot be read.
bool attributeValue(FileSystemInterface& files, int fd, const std::string& name, std::string& value) {
  return readAttributeCall(
      value, [&](char* buffer, size_t size) { return files.getAttribute(fd, name.c_str(), buffer, size); });
}

// Gives the new file the old one's extended attributes (the ACL among them)
// and takes from it those the old one lacks (a directory's default ACL);
// false when it cannot.
bool carryAttributes(FileSystemInterface& files, int from, int to) {
  std::vector<std::string> oldNames;
  std::vector<std::string> newNames;
  if (!attributeNames(files, from, oldNames) || !attributeNames(files, to, newNames)) return false;
  auto has = [](const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
  };
  std::string value;
  std::string present;
  for (const std::string& name : oldNames) {
    if (!attributeValue(files, from, name, value)) return false;
    // One the new file already holds is left alone (a security label it got).
    if (has(newNames, name) && attributeValue(files, to, name, present) && present == value) continue;
    if (files.setAttribute(to, name.c_str(), value.data(), value.size()) != 0) return false;
  }
  for (const std::string& name : newNames) {
    if (!has(oldNames, name) && files.removeAttribute(to, name.c_str()) != 0) return false;
  }
  return true;
}

// The document a replacement takes the place of: what it was and its open file.
struct tOld {
  const struct stat& info;
  int fd;
};

// A new document in a directory where no temporary could be removed (an
// append-only one): made under its own name. A failure removes it where it
// can, and otherwise leaves it empty, never holding part of a document.
void createDirectly(const tJob& job, int directory, const std::string& name, bool syncable) {
  int fd = job.files.openat(directory, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0666);
  if (fd < 0) writeFailure(job.path, 401, errno);
  tDescriptor file(job.files, fd);
  if (!writeAll(job.files, file.get(), job.data, job.length) || job.files.fsync(file.get()) != 0) {
    int error = errno;
    if (job.files.unlinkat(directory, name.c_str()) != 0) job.files.ftruncate(file.get(), 0);
    writeFailure(job.path, 406, error);
  }
  if (!file.close()) writeFailure(job.path, 408, errno);
  if (syncable && job.files.fsync(directory) != 0 && errno != EINVAL) writeFailure(job.path, 409, errno);
}

// Whether the directory is append-only. Its attributes tell it also of a
// directory reached by path only (the caller may not read it), which takes
// no ioctl; a file system whose attributes do not tell it is asked through
// the inode's flags.
bool appendOnly(FileSystemInterface& files, int directory) {
  struct statx info {};
  if (files.attributes(directory, &info) == 0 && (info.stx_attributes_mask & STATX_ATTR_APPEND) != 0) {
    return (info.stx_attributes & STATX_ATTR_APPEND) != 0;
  }
  int flags = 0;
  return files.inodeFlags(directory, &flags) == 0 && (flags & FS_APPEND_FL) != 0;
}

// What preparing the new file came to.
enum class tPrepared { kReady, kInPlace, kNamedInstead };

// Makes the new file in `folder` (without a name where `unnamed`), gives it
// the old one's group, mode and extended attributes, and writes and syncs
// the text. kInPlace where an existing document is to be written in place
// instead; kNamedInstead where no file without a name can be made. Any
// other failure raises.
tPrepared prepare(const tJob& job, const tOld* old, int folder, bool unnamed, tTemporary& temporary) {
  std::string name;
  const mode_t mode = creationMode(old != nullptr ? &old->info : nullptr);
  int fd = unnamed ? createUnnamed(job.files, folder, mode) : createTemporary(job.files, folder, mode, name);
  if (fd < 0) {
    if (unnamed && unnamedUnsupported(errno)) return tPrepared::kNamedInstead;
    if (old != nullptr && (errno == EACCES || errno == EPERM || errno == EROFS)) return tPrepared::kInPlace;
    writeFailure(job.path, 222, errno);
  }
  temporary.opened(fd, std::move(name));
  if (old != nullptr &&
      (!takeOver(job.files, temporary.fd(), old->info) || !carryAttributes(job.files, old->fd, temporary.fd()))) {
    return tPrepared::kInPlace;
  }
  if (!writeAll(job.files, temporary.fd(), job.data, job.length)) writeFailure(job.path, 226, errno);
  if (job.files.fsync(temporary.fd()) != 0) writeFailure(job.path, 227, errno);
  return tPrepared::kReady;
}

// Writes the text into a new file beside `target` and renames it over it;
// with `old`, the new file takes the old one's group, mode and extended
// attributes first. The new file is written and synced without a name where
// the file system allows that, and named only just before the rename; where
// it or /proc does not, under its temporary name from the start. False,
// with nothing changed, where an existing document is to be written in
// place instead: its directory takes no new file (permissions, a read-only
// mount) or is append-only, the old group, mode or attributes cannot be
// given, or the rename is refused (a mount point, a sticky directory). Any
// other failure (a full disk, a missing directory) raises, with nothing
// changed.
bool replace(const tJob& job, const std::string& target, const tOld* old) {
  std::string directory = folderOf(target);
  std::string base = target.substr(directory.size());
  if (directory.empty()) directory = ".";
  // A directory that may not be read is used by path only; it is then not synced.
  bool syncable = true;
  int fd = job.files.open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
  if (fd < 0 && errno == EACCES) {
    syncable = false;
    fd = job.files.open(directory.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC, 0);
  }
  if (fd < 0) writeFailure(job.path, 215, errno);
  tDescriptor folder(job.files, fd);
  // A temporary in an append-only directory could be neither renamed nor
  // removed.
  if (appendOnly(job.files, folder.get())) {
    if (old != nullptr) return false;
    createDirectly(job, folder.get(), base, syncable);
    return true;
  }

  tTemporary temporary(job.files, folder.get());
  tPrepared prepared = prepare(job, old, folder.get(), true, temporary);
  if (prepared == tPrepared::kReady) {
    std::string name;
    if (nameUnnamed(job.files, folder.get(), temporary.fd(), name) == 0) {
      temporary.named(std::move(name));
    } else {
      if (directoryFull(errno)) writeFailure(job.path, 229, errno);
      // /proc refuses the link: the text again, into a named file.
      temporary.discard();
      prepared = tPrepared::kNamedInstead;
    }
  }
  if (prepared == tPrepared::kNamedInstead) {
    prepared = prepare(job, old, folder.get(), false, temporary);
    if (prepared == tPrepared::kReady && !temporary.close()) writeFailure(job.path, 228, errno);
  }
  if (prepared == tPrepared::kInPlace) return false;
  if (job.files.renameat(folder.get(), temporary.name(), folder.get(), base.c_str()) != 0) {
    if (old != nullptr) return false;
    writeFailure(job.path, 231, errno);
  }
  temporary.renamed();
  // The new document is in place and synced: a failed close loses nothing,
  // but is reported like a failed sync of the directory.
  if (temporary.fd() >= 0 && !temporary.close()) writeFailure(job.path, 233, errno);
  // EINVAL: a file system that cannot sync directories.
  if (syncable && job.files.fsync(folder.get()) != 0 && errno != EINVAL) writeFailure(job.path, 235, errno);
  return true;
}

// Puts the old content back after a failed write over it; without a copy
// (a file the caller may write but not read) only its old length.
void restore(FileSystemInterface& files, int fd, const std::string* old, off_t oldSize) {
  if (old != nullptr) writeAll(files, fd, old->data(), old->size(), true);
  files.ftruncate(fd, oldSize);
  files.fsync(fd);
}

// Writes over the old bytes so that a process killed after any step leaves
// the old document or the new one, whole: the space is reserved first
// without changing the file's length, so that a full disk fails before
// anything changes; a shorter text is padded with spaces to the old length
// (white space after a JSON document leaves it valid), and only then is the
// file cut to the text's length. The old content is kept to be put back
// when a later step fails (a file system that reserves nothing ahead, a
// failed sync).
void writeInPlace(const tJob& job, tDescriptor& file, const struct stat& info, bool readable) {
  off_t oldSize = info.st_size;
  std::string old;
  if (readable) {
    old.resize(static_cast<size_t>(oldSize));
    size_t done = 0;
    while (done < old.size()) {
      ssize_t got = job.files.pread(file.get(), old.data() + done, old.size() - done, static_cast<off_t>(done));
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) writeFailure(job.path, 260, errno);
      if (got == 0) break;
      done += static_cast<size_t>(got);
    }
    old.resize(done);
    oldSize = static_cast<off_t>(done);
  }
  const char* text = job.data;
  size_t length = job.length;
  std::string padded;
  if (static_cast<off_t>(length) < oldSize) {
    padded.reserve(static_cast<size_t>(oldSize));
    padded.assign(job.data, job.length);
    padded.append(static_cast<size_t>(oldSize) - job.length, ' ');
    text = padded.data();
    length = padded.size();
  }
  if (length > 0 && job.files.allocate(file.get(), 0, static_cast<off_t>(length)) != 0) {
    int error = errno;
    if (error == ENOSPC || error == EDQUOT || error == EFBIG) writeFailure(job.path, 272, error);
    // Otherwise the file system reserves nothing ahead: the write finds out.
  }
  if (!writeAll(job.files, file.get(), text, length, true) ||
      job.files.ftruncate(file.get(), static_cast<off_t>(job.length)) != 0 ||
      job.files.fsync(file.get()) != 0) {
    int error = errno;
    restore(job.files, file.get(), readable ? &old : nullptr, oldSize);
    writeFailure(job.path, 280, error);
  }
  if (!file.close()) writeFailure(job.path, 282, errno);
}

// Keeps a FIFO whose reader went away from ending the process: SIGPIPE is
// blocked for this thread while the guard lives, and one the writes raised
// is taken back, so the write fails with EPIPE instead. A SIGPIPE that was
// pending before stays pending.
class tPipeSignalGuard {
 public:
  tPipeSignalGuard() {
    sigemptyset(&_pipe);
    sigaddset(&_pipe, SIGPIPE);
    sigset_t pending;
    sigpending(&pending);
    _wasPending = sigismember(&pending, SIGPIPE) == 1;
    _blocked = pthread_sigmask(SIG_BLOCK, &_pipe, &_previous) == 0;
  }
  ~tPipeSignalGuard() {
    if (!_blocked) return;
    int error = errno;
    sigset_t pending;
    if (!_wasPending && sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE) == 1) {
      const timespec now{};
      while (sigtimedwait(&_pipe, nullptr, &now) < 0 && errno == EINTR) {
      }
    }
    pthread_sigmask(SIG_SETMASK, &_previous, nullptr);
    errno = error;
  }
  tPipeSignalGuard(const tPipeSignalGuard&) = delete;
  tPipeSignalGuard& operator=(const tPipeSignalGuard&) = delete;

 private:
  sigset_t _pipe{};
  sigset_t _previous{};
  bool _wasPending = false;
  bool _blocked = false;
};

// A FIFO or a device; a socket is refused. Opened without waiting, so that a
// FIFO without a reader is refused at once; then written like any stream.
void writeStream(const tJob& job, const std::string& target, const struct stat& info) {
  // A socket takes no open: say what the path names.
  if (S_ISSOCK(info.st_mode)) writeRefused(job.path, 289, kPathIsSocket);
  int fd = job.files.open(target.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0);
  if (fd < 0) {
    if (errno == ENXIO && S_ISFIFO(info.st_mode)) writeFailure(job.path, 290, kFifoWithoutReader);
    writeFailure(job.path, 291, errno);
  }
  tDescriptor stream(job.files, fd);
  if (job.files.setStatusFlags(stream.get(), 0) != 0) writeFailure(job.path, 294, errno);
  bool written = false;
  {
    tPipeSignalGuard noSignal;
    written = writeAll(job.files, stream.get(), job.data, job.length);
  }
  if (!written) writeFailure(job.path, 295, errno);
  if (!stream.close()) writeFailure(job.path, 296, errno);
}
}  // namespace

TextFileReader::TextFileReader(const std::string& path, std::chrono::milliseconds lockWait)
    : _path(path), _lockWait(lockWait) {
  // Non-blocking, so a FIFO without a writer is refused instead of waited on.
  _fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (_fd < 0) {
    const int error = errno;
    // What is no regular file (a socket takes no open, a folder the caller
    // may not read): say what the path names; otherwise the system's reason.
    struct stat info {};
    const char* kind = stat(path.c_str(), &info) == 0 ? kindOf(info.st_mode) : nullptr;
    if (kind != nullptr) readFailure(_path, 303, true, kind);
    openFailure(_path, 303, error);
  }
}

TextFileReader::~TextFileReader() {
  if (_fd >= 0) close(_fd);
}

std::string TextFileReader::readAll() {
  struct stat info {};
  if (fstat(_fd, &info) != 0) readFailure(_path, 311, true);
  if (!S_ISREG(info.st_mode)) readFailure(_path, 312, true, kindOf(info.st_mode));
  // Shared with other readers; an in-place write of the document is waited for.
  if (lockWhole(systemFileSystem(), _fd, F_RDLCK, _lockWait) == tLock::kBusy) {
    readFailure(_path, 315, true, kBeingWritten);
  }
  if (fstat(_fd, &info) != 0 || info.st_size < 0) readFailure(_path, 317, true);
  std::string content(static_cast<size_t>(info.st_size), '\0');
  size_t done = 0;
  while (done < content.size()) {
    ssize_t got = read(_fd, content.data() + done, content.size() - done);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) readFailure(_path, 318, true);
    done += static_cast<size_t>(got);
  }
  return content;
}

void TextFileWriter::write(const void* data, size_t length) {
  tJob job{_files, _path, static_cast<const char*>(data), length};
  std::string target;
  struct stat info {};
  if (!resolveTarget(job, target, info)) {
    replace(job, target, nullptr);
    return;
  }
  if (!S_ISREG(info.st_mode)) {
    writeStream(job, target, info);
    return;
  }
  // Opening for writing is the test whether the caller may write the
  // document. Read too, to keep the old content for an in-place write.
  bool readable = true;
  int fd = _files.open(target.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC, 0);
  if (fd < 0 && errno == EACCES) {
    readable = false;
    fd = _files.open(target.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC, 0);
  }
  if (fd < 0) writeFailure(_path, 344, errno);
  tDescriptor file(_files, fd);
  if (_files.fstat(file.get(), &info) != 0) writeFailure(_path, 346, errno);
  // A rename gives the document a new identity: only where that is not seen.
  // A file with no name left lost it to another writer's rename since the
  // open; the path then names that writer's document, which a rename
  // replaces as well.
  tOld old{info, file.get()};
  if (info.st_nlink <= 1 && info.st_uid == _files.geteuid() && replace(job, target, &old)) return;
  // Writers of one document in place take turns, and its readers wait for them.
  if (lockWhole(_files, file.get(), F_WRLCK, _lockWait) == tLock::kBusy) writeRefused(_path, 351, kInUse);
  // What the last writer left.
  if (_files.fstat(file.get(), &info) != 0) writeFailure(_path, 353, errno);
  writeInPlace(job, file, info, readable);
}

}  // namespace impexp
