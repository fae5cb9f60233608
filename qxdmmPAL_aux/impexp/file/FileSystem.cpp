#include "impexp/file/FileSystem.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace impexp {

int SystemFileSystem::open(const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); }

int SystemFileSystem::openat(int directory, const char* name, int flags, mode_t mode) {
  return ::openat(directory, name, flags, mode);
}

int SystemFileSystem::lstat(const char* path, struct stat* info) { return ::lstat(path, info); }

int SystemFileSystem::fstat(int fd, struct stat* info) { return ::fstat(fd, info); }

ssize_t SystemFileSystem::readlink(const char* path, char* buffer, size_t size) {
  return ::readlink(path, buffer, size);
}

int SystemFileSystem::setStatusFlags(int fd, int flags) { return ::fcntl(fd, F_SETFL, flags); }

ssize_t SystemFileSystem::write(int fd, const void* data, size_t size) { return ::write(fd, data, size); }

ssize_t SystemFileSystem::pread(int fd, void* buffer, size_t size, off_t offset) {
  return ::pread(fd, buffer, size, offset);
}

ssize_t SystemFileSystem::pwrite(int fd, const void* data, size_t size, off_t offset) {
  return ::pwrite(fd, data, size, offset);
}

int SystemFileSystem::allocate(int fd, off_t offset, off_t length) {
  // posix_fallocate returns its error instead of setting errno.
  int error = ::posix_fallocate(fd, offset, length);
  if (error == 0) return 0;
  errno = error;
  return -1;
}

int SystemFileSystem::ftruncate(int fd, off_t length) { return ::ftruncate(fd, length); }

int SystemFileSystem::fsync(int fd) { return ::fsync(fd); }

int SystemFileSystem::fchmod(int fd, mode_t mode) { return ::fchmod(fd, mode); }

int SystemFileSystem::fchown(int fd, uid_t owner, gid_t group) { return ::fchown(fd, owner, group); }

int SystemFileSystem::renameat(int fromDirectory, const char* from, int toDirectory, const char* to) {
  return ::renameat(fromDirectory, from, toDirectory, to);
}

int SystemFileSystem::unlinkat(int directory, const char* name) { return ::unlinkat(directory, name, 0); }

int SystemFileSystem::close(int fd) { return ::close(fd); }

uid_t SystemFileSystem::geteuid() { return ::geteuid(); }

FileSystemInterface& systemFileSystem() {
  static SystemFileSystem files;
  return files;
}

}  // namespace impexp
