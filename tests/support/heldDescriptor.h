#pragma once
// The descriptor an operation holds on a file while it works, caught open.
// The file is a FIFO: an operation that reads it waits in its read until the
// test has looked at the descriptor and then gets the content; one that
// writes it finds it full and waits in its write until the test has looked
// and drains it. The test finds the operation's descriptor by the FIFO's
// device and inode among those of the process; no sleep decides anything,
// and a wait bounded by kSignalTimeoutMs ends the watch of an operation that
// never opens the file.

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <string>
#include <thread>

#include "childProcess.h"

namespace qxtest {

struct tHeldDescriptor {
  bool seen = false;         // the operation held a descriptor of the file
  int descriptor = -1;       // which one
  bool closeOnExec = false;  // and FD_CLOEXEC was set on it
  std::string written;       // what an operation that writes wrote
};

// A descriptor of this process other than `except` that is open on the file
// `device`/`inode`; -1 when there is none.
inline int descriptorOnFile(dev_t device, ino_t inode, int except) {
  DIR* listing = opendir("/proc/self/fd");
  if (listing == nullptr) return -1;
  int found = -1;
  while (const dirent* entry = readdir(listing)) {
    char* end = nullptr;
    const long fd = std::strtol(entry->d_name, &end, 10);
    if (end == entry->d_name || *end != '\0' || fd == dirfd(listing) || fd == except) continue;
    struct stat info {};
    if (fstat(static_cast<int>(fd), &info) == 0 && info.st_dev == device && info.st_ino == inode) {
      found = static_cast<int>(fd);
      break;
    }
  }
  closedir(listing);
  return found;
}

// Runs `operation` on a thread of its own and looks at the descriptor it
// opens on the FIFO `fifo` (not `own`, the test's end); then `release` lets
// it go on.
inline tHeldDescriptor watchHeldDescriptor(const struct stat& fifo, int own, const std::function<void()>& operation,
                                           const std::function<void()>& release) {
  tHeldDescriptor held;
  std::atomic<bool> done{false};
  std::thread worker([&] {
    operation();
    done.store(true, std::memory_order_release);
  });
  int fd = -1;
  pollUntil(
      [&] {
        fd = descriptorOnFile(fifo.st_dev, fifo.st_ino, own);
        return fd >= 0 || done.load(std::memory_order_acquire);
      },
      kSignalTimeoutMs);
  if (fd >= 0) {
    held.seen = true;
    held.descriptor = fd;
    const int flags = fcntl(fd, F_GETFD);
    held.closeOnExec = flags >= 0 && (flags & FD_CLOEXEC) != 0;
  }
  release();
  worker.join();
  return held;
}

// `operation` reads the FIFO made at `path`, which holds `content` once the
// descriptor has been seen (at most what the FIFO takes, 64 KiB).
inline tHeldDescriptor whileReading(const std::string& path, const std::string& content,
                                    const std::function<void()>& operation) {
  if (mkfifo(path.c_str(), 0600) != 0) return {};
  // Opened for reading and writing, the test's end lets the operation's open
  // return at once and keeps its read waiting for data.
  const int feed = open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
  struct stat fifo {};
  if (feed < 0 || fstat(feed, &fifo) != 0) {
    if (feed >= 0) close(feed);
    return {};
  }
  return watchHeldDescriptor(fifo, feed, operation, [&] {
    // Never waits: an operation that stops reading early leaves the rest.
    for (size_t sent = 0; sent < content.size();) {
      const ssize_t n = write(feed, content.data() + sent, content.size() - sent);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      sent += static_cast<size_t>(n);
    }
    // Closing the last writer ends the file for the reader.
    close(feed);
  });
}

// `operation` writes the FIFO made at `path`; `written` is what it wrote.
inline tHeldDescriptor whileWriting(const std::string& path, const std::function<void()>& operation) {
  if (mkfifo(path.c_str(), 0600) != 0) return {};
  const int drain = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  const int fill = drain >= 0 ? open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC) : -1;
  struct stat fifo {};
  if (fill < 0 || fstat(drain, &fifo) != 0) {
    if (drain >= 0) close(drain);
    if (fill >= 0) close(fill);
    return {};
  }
  // Filled to the last byte, so that even a one-byte write waits.
  size_t filled = 0;
  const char block[4096] = {};
  for (const size_t chunk : {sizeof block, size_t{1}}) {
    ssize_t n;
    while ((n = write(fill, block, chunk)) > 0) filled += static_cast<size_t>(n);
  }
  close(fill);
  std::string all;
  tHeldDescriptor held = watchHeldDescriptor(fifo, drain, operation, [&] {
    // Reads until the operation, the last writer, has closed the file.
    fcntl(drain, F_SETFL, 0);
    char buffer[4096];
    ssize_t n;
    while ((n = read(drain, buffer, sizeof buffer)) != 0) {
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) break;
      all.append(buffer, static_cast<size_t>(n));
    }
    close(drain);
  });
  if (all.size() >= filled) held.written = all.substr(filled);
  return held;
}

}  // namespace qxtest
