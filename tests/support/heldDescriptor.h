#pragma once
// The descriptor an operation holds on a file while it works, caught open.
// An operation that reads is given a regular file (the libraries refuse
// anything else) and runs on a thread of its own under a seccomp filter that
// hands each of its close calls to the test: the test looks at the
// descriptor being closed and lets the call go on. An operation that writes
// is given a FIFO it finds full, so it waits in its write until the test has
// looked and drains it; the test takes its descriptor from the write it
// waits in (the thread's system call as the kernel shows it). No sleep decides anything, and a
// wait bounded by kSignalTimeoutMs ends the watch of an operation that never
// opens the file.

#include <dirent.h>
#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <iterator>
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

// The descriptor the thread `tid` of this process waits on in a write, when
// it waits in one; -1 otherwise. Its system call and first argument, as the
// kernel shows them.
inline int descriptorWrittenBy(pid_t tid) {
  const std::string path = "/proc/self/task/" + std::to_string(tid) + "/syscall";
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  char text[256] = {};
  const ssize_t n = read(fd, text, sizeof text - 1);
  close(fd);
  if (n <= 0) return -1;
  char* end = nullptr;
  const long call = std::strtol(text, &end, 10);
  if (end == text || (call != SYS_write && call != SYS_writev && call != SYS_pwrite64)) return -1;
  const unsigned long descriptor = std::strtoul(end, &end, 16);
  return descriptor <= 0x7fffffff ? static_cast<int>(descriptor) : -1;
}

// Runs `operation` on a thread of its own and looks at the descriptor it
// writes the FIFO `fifo` through (not `own`, the test's end) while it waits
// in that write; then `release` lets it go on. The descriptor is the one the
// write names, so one the operation held only on its way (opened, then
// moved) is never taken for it.
inline tHeldDescriptor watchHeldDescriptor(const struct stat& fifo, int own, const std::function<void()>& operation,
                                           const std::function<void()>& release) {
  tHeldDescriptor held;
  std::atomic<bool> done{false};
  std::atomic<pid_t> tid{0};
  std::thread worker([&] {
    tid.store(static_cast<pid_t>(syscall(SYS_gettid)), std::memory_order_release);
    operation();
    done.store(true, std::memory_order_release);
  });
  int fd = -1;
  pollUntil(
      [&] {
        const pid_t thread = tid.load(std::memory_order_acquire);
        const int written = thread != 0 ? descriptorWrittenBy(thread) : -1;
        struct stat info {};
        if (written >= 0 && written != own && fstat(written, &info) == 0 && info.st_dev == fifo.st_dev &&
            info.st_ino == fifo.st_ino) {
          fd = written;
        }
        return fd >= 0 || done.load(std::memory_order_acquire);
      },
      kSignalTimeoutMs);
  // An operation that ended without waiting in a write still shows whether
  // it kept the file open.
  if (fd < 0) fd = descriptorOnFile(fifo.st_dev, fifo.st_ino, own);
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

// A listener of the calling thread's close calls (and those of threads it
// starts); -1 when the kernel gives none. Other threads are not filtered.
inline int listenToCloses() {
  sock_filter filter[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_close, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_USER_NOTIF),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  sock_fprog program{static_cast<unsigned short>(std::size(filter)), filter};
  // Lets a user without privileges install the filter, on this thread only.
  if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) return -1;
  return static_cast<int>(syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, SECCOMP_FILTER_FLAG_NEW_LISTENER, &program));
}

// `operation` reads the regular file made at `path` with `content`.
inline tHeldDescriptor whileReading(const std::string& path, const std::string& content,
                                    const std::function<void()>& operation) {
  const int made = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (made < 0) return {};
  const bool written = write(made, content.data(), content.size()) == static_cast<ssize_t>(content.size());
  struct stat file {};
  if (close(made) != 0 || !written || stat(path.c_str(), &file) != 0) return {};
  tHeldDescriptor held;
  std::atomic<int> listener{-2};
  std::thread worker([&] {
    const int fd = listenToCloses();
    listener.store(fd, std::memory_order_release);
    if (fd >= 0) operation();
  });
  pollUntil([&] { return listener.load(std::memory_order_acquire) != -2; }, kSignalTimeoutMs);
  const int fd = listener.load(std::memory_order_acquire);
  // Every close of the worker is answered until it has ended: the listener
  // then reports a hang-up.
  for (pollfd ready{fd, POLLIN, 0}; fd >= 0 && poll(&ready, 1, kSignalTimeoutMs) > 0; ready.revents = 0) {
    if ((ready.revents & POLLIN) == 0) break;
    seccomp_notif request{};
    if (ioctl(fd, SECCOMP_IOCTL_NOTIF_RECV, &request) != 0) {
      // A call that was interrupted meanwhile is no longer waiting.
      if (errno == EINTR || errno == ENOENT) continue;
      break;
    }
    const int closing = static_cast<int>(request.data.args[0]);
    struct stat info {};
    if (fstat(closing, &info) == 0 && info.st_dev == file.st_dev && info.st_ino == file.st_ino) {
      held.seen = true;
      const int flags = fcntl(closing, F_GETFD);
      held.closeOnExec = flags >= 0 && (flags & FD_CLOEXEC) != 0;
    }
    seccomp_notif_resp response{};
    response.id = request.id;
    response.flags = SECCOMP_USER_NOTIF_FLAG_CONTINUE;
    ioctl(fd, SECCOMP_IOCTL_NOTIF_SEND, &response);
  }
  // A worker still running after the bound gets its close calls refused
  // (ENOSYS) rather than waiting for an answer.
  if (fd >= 0) close(fd);
  worker.join();
  return held;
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
