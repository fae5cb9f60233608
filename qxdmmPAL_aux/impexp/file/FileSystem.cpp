/*
 * Passes file operations on to Linux system calls, whose results and errno reach the caller
 * directly. New descriptors from open and openat first go through aboveStandardStreams, and a few
 * methods fix arguments such as lock range or flags. The class's one instance here is shared
 * through systemFileSystem.
 */
#include "impexp/file/FileSystem.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "qxrt/fileUtil.h"

namespace impexp {

// A document is never written through a standard stream's descriptor: a
// host that closed them would have its own output written into it.
int SystemFileSystem::open(const char* path, int flags, mode_t mode) {
  return qxrt::aboveStandardStreams(::open(path, flags, mode));
}

int SystemFileSystem::openat(int directory, const char* name, int flags, mode_t mode) {
  const int fd = ::openat(directory, name, flags, mode);
  const int kept = qxrt::aboveStandardStreams(fd);
  // Only O_CREAT together with O_EXCL proves that this call made the file; with O_CREAT alone the
  // name could be an older file, which must not be removed.
  if (fd >= 0 && kept < 0 && (flags & (O_CREAT | O_EXCL)) == (O_CREAT | O_EXCL)) {
    // Made here and not to be kept: not left behind either.
    const int error = errno;
    ::unlinkat(directory, name, 0);
    // unlinkat may change errno, and the caller needs the reason the descriptor was not kept.
    errno = error;
  }
  return kept;
}

int SystemFileSystem::lstat(const char* path, struct stat* info) { return ::lstat(path, info); }

int SystemFileSystem::fstat(int fd, struct stat* info) { return ::fstat(fd, info); }

ssize_t SystemFileSystem::readlink(const char* path, char* buffer, size_t size) {
  return ::readlink(path, buffer, size);
}

// F_SETFL replaces the changeable flags as a set, so a caller adding one must pass those already
// set as well.
int SystemFileSystem::setStatusFlags(int fd, int flags) { return ::fcntl(fd, F_SETFL, flags); }

// May write fewer bytes than asked, so the caller has to compare the result with size.
ssize_t SystemFileSystem::write(int fd, const void* data, size_t size) { return ::write(fd, data, size); }

ssize_t SystemFileSystem::pread(int fd, void* buffer, size_t size, off_t offset) {
  return ::pread(fd, buffer, size, offset);
}

ssize_t SystemFileSystem::pwrite(int fd, const void* data, size_t size, off_t offset) {
  return ::pwrite(fd, data, size, offset);
}

int SystemFileSystem::allocate(int fd, off_t offset, off_t length) {
  // Reserves blocks without changing the file's size, even where the range reaches past its end.
  return ::fallocate(fd, FALLOC_FL_KEEP_SIZE, offset, length);
}

int SystemFileSystem::ftruncate(int fd, off_t length) { return ::ftruncate(fd, length); }

int SystemFileSystem::fsync(int fd) { return ::fsync(fd); }

int SystemFileSystem::fchmod(int fd, mode_t mode) { return ::fchmod(fd, mode); }

int SystemFileSystem::fchown(int fd, uid_t owner, gid_t group) { return ::fchown(fd, owner, group); }

int SystemFileSystem::renameat(int fromDirectory, const char* from, int toDirectory, const char* to) {
  return ::renameat(fromDirectory, from, toDirectory, to);
}

int SystemFileSystem::linkat(int fromDirectory, const char* from, int toDirectory, const char* to, int flags) {
  return ::linkat(fromDirectory, from, toDirectory, to, flags);
}

int SystemFileSystem::unlinkat(int directory, const char* name) { return ::unlinkat(directory, name, 0); }

int SystemFileSystem::close(int fd) { return ::close(fd); }

uid_t SystemFileSystem::geteuid() { return ::geteuid(); }

int SystemFileSystem::lockWhole(int fd, short type) {
  // The braces zero the start and length, which with SEEK_SET covers the file to its end however
  // far it grows. They also zero l_pid, as the F_OFD_ commands demand.
  struct flock whole {};
  whole.l_type = type;
  whole.l_whence = SEEK_SET;
  // The lock belongs to the open file description, so closing another description of the same file
  // does not drop it. A conflicting lock makes the call fail at once instead of waiting.
  return ::fcntl(fd, F_OFD_SETLK, &whole);
}

// The empty path with AT_EMPTY_PATH makes statx describe fd itself; mask 0 requests no particular
// fields, so stx_mask has to be checked before using one.
int SystemFileSystem::attributes(int fd, struct statx* info) { return ::statx(fd, "", AT_EMPTY_PATH, 0, info); }

int SystemFileSystem::inodeFlags(int fd, int* flags) { return ::ioctl(fd, FS_IOC_GETFLAGS, flags); }

// Names come back to back, each ended by a NUL; size 0 only asks for the length needed.
ssize_t SystemFileSystem::listAttributes(int fd, char* names, size_t size) { return ::flistxattr(fd, names, size); }

ssize_t SystemFileSystem::getAttribute(int fd, const char* name, void* value, size_t size) {
  return ::fgetxattr(fd, name, value, size);
}

int SystemFileSystem::setAttribute(int fd, const char* name, const void* value, size_t size) {
  // Flags 0 creates the attribute or replaces an existing one.
  return ::fsetxattr(fd, name, value, size, 0);
}

int SystemFileSystem::removeAttribute(int fd, const char* name) { return ::fremovexattr(fd, name); }

FileSystemInterface& systemFileSystem() {
  static SystemFileSystem files;
  return files;
}

namespace {
// Made while the library loads: a child forked while another thread was
// making it at a first use would wait on its guard for ever.
[[maybe_unused]] const bool gFileSystemBuiltAtLoad = (systemFileSystem(), true);
}  // namespace

}  // namespace impexp
