#pragma once
// The system calls of the text file writer, behind an interface so that a
// test can fail any of them (a full disk, a refused rename, a failed sync)
// on an ordinary directory, and play what the machine cannot make (another
// writer's rename at a given moment, an append-only directory). Each returns
// what its system call returns and fails with -1 and errno like it.

#include <sys/stat.h>
#include <sys/types.h>

namespace impexp {

class FileSystemInterface {
 public:
  virtual ~FileSystemInterface() = default;
  virtual int open(const char* path, int flags, mode_t mode) = 0;
  virtual int openat(int directory, const char* name, int flags, mode_t mode) = 0;
  virtual int lstat(const char* path, struct stat* info) = 0;
  virtual int fstat(int fd, struct stat* info) = 0;
  virtual ssize_t readlink(const char* path, char* buffer, size_t size) = 0;
  // fcntl(fd, F_SETFL, flags).
  virtual int setStatusFlags(int fd, int flags) = 0;
  virtual ssize_t write(int fd, const void* data, size_t size) = 0;
  virtual ssize_t pread(int fd, void* buffer, size_t size, off_t offset) = 0;
  virtual ssize_t pwrite(int fd, const void* data, size_t size, off_t offset) = 0;
  // fallocate(fd, FALLOC_FL_KEEP_SIZE, ...): space reserved, the length kept.
  virtual int allocate(int fd, off_t offset, off_t length) = 0;
  virtual int ftruncate(int fd, off_t length) = 0;
  virtual int fsync(int fd) = 0;
  virtual int fchmod(int fd, mode_t mode) = 0;
  virtual int fchown(int fd, uid_t owner, gid_t group) = 0;
  virtual int renameat(int fromDirectory, const char* from, int toDirectory, const char* to) = 0;
  virtual int linkat(int fromDirectory, const char* from, int toDirectory, const char* to, int flags) = 0;
  virtual int unlinkat(int directory, const char* name) = 0;
  virtual int close(int fd) = 0;
  virtual uid_t geteuid() = 0;
  // fcntl(fd, F_OFD_SETLK) over the whole file: F_RDLCK or F_WRLCK, without
  // waiting (EAGAIN while another open file holds a conflicting lock).
  virtual int lockWhole(int fd, short type) = 0;
  // statx(fd, "", AT_EMPTY_PATH, 0, info): the inode's attributes
  // (STATX_ATTR_APPEND, ...) and which of them the file system tells; also
  // of a descriptor opened by path only (O_PATH).
  virtual int attributes(int fd, struct statx* info) = 0;
  // ioctl(fd, FS_IOC_GETFLAGS): the inode's flags (FS_APPEND_FL, ...); EBADF
  // for a descriptor opened by path only.
  virtual int inodeFlags(int fd, int* flags) = 0;
  // flistxattr, fgetxattr, fsetxattr (flags 0) and fremovexattr.
  virtual ssize_t listAttributes(int fd, char* names, size_t size) = 0;
  virtual ssize_t getAttribute(int fd, const char* name, void* value, size_t size) = 0;
  virtual int setAttribute(int fd, const char* name, const void* value, size_t size) = 0;
  virtual int removeAttribute(int fd, const char* name) = 0;
};

// The calls themselves; a descriptor opened is never one of the standard
// streams' (0-2).
class SystemFileSystem : public FileSystemInterface {
 public:
  int open(const char* path, int flags, mode_t mode) override;
  int openat(int directory, const char* name, int flags, mode_t mode) override;
  int lstat(const char* path, struct stat* info) override;
  int fstat(int fd, struct stat* info) override;
  ssize_t readlink(const char* path, char* buffer, size_t size) override;
  int setStatusFlags(int fd, int flags) override;
  ssize_t write(int fd, const void* data, size_t size) override;
  ssize_t pread(int fd, void* buffer, size_t size, off_t offset) override;
  ssize_t pwrite(int fd, const void* data, size_t size, off_t offset) override;
  int allocate(int fd, off_t offset, off_t length) override;
  int ftruncate(int fd, off_t length) override;
  int fsync(int fd) override;
  int fchmod(int fd, mode_t mode) override;
  int fchown(int fd, uid_t owner, gid_t group) override;
  int renameat(int fromDirectory, const char* from, int toDirectory, const char* to) override;
  int linkat(int fromDirectory, const char* from, int toDirectory, const char* to, int flags) override;
  int unlinkat(int directory, const char* name) override;
  int close(int fd) override;
  uid_t geteuid() override;
  int lockWhole(int fd, short type) override;
  int attributes(int fd, struct statx* info) override;
  int inodeFlags(int fd, int* flags) override;
  ssize_t listAttributes(int fd, char* names, size_t size) override;
  ssize_t getAttribute(int fd, const char* name, void* value, size_t size) override;
  int setAttribute(int fd, const char* name, const void* value, size_t size) override;
  int removeAttribute(int fd, const char* name) override;
};

// The process's one SystemFileSystem.
FileSystemInterface& systemFileSystem();

}  // namespace impexp
