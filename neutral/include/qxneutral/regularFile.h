#pragma once
// Opening a file the libraries read (firmware, the share pointer, the
// message catalogue, version files). The open never waits: a FIFO without a
// writer, or a device, would hold the caller, and with it every lock it
// holds, for ever. Only a regular file is kept; anything else is refused
// with the words the configuration reader uses for it.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace qxneutral {

// What a path names that is no regular file; null for a regular file.
inline const char* notAFileReason(mode_t mode) noexcept {
  if (S_ISREG(mode)) return nullptr;
  if (S_ISDIR(mode)) return "The path names a folder, not a file.";
  if (S_ISSOCK(mode)) return "The path names a socket, not a file.";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "The path names a device, not a file.";
  return "The path names a FIFO, not a file.";
}

// `path` opened for reading, close-on-exec, when it names a regular file; the
// descriptor reads as any other (it does not stay non-blocking). -1
// otherwise: `notAFile` then holds what the path names (notAFileReason), or
// stays null when the open itself failed, with errno telling why.
inline int openRegularFile(const char* path, const char*& notAFile) noexcept {
  notAFile = nullptr;
  const int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat info {};
  int flags = 0;
  if (fstat(fd, &info) != 0 || (notAFile = notAFileReason(info.st_mode)) != nullptr ||
      (flags = fcntl(fd, F_GETFL)) < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    const int error = errno;
    close(fd);
    errno = error;
    return -1;
  }
  return fd;
}

// The same as a stream for binary reading; null when openRegularFile refuses
// or the stream cannot be made (errno then tells why).
inline std::FILE* openRegularFileStream(const char* path, const char*& notAFile) noexcept {
  const int fd = openRegularFile(path, notAFile);
  if (fd < 0) return nullptr;
  std::FILE* file = fdopen(fd, "rb");
  if (file == nullptr) {
    const int error = errno;
    close(fd);
    errno = error;
  }
  return file;
}

}  // namespace qxneutral
