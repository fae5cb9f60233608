/*
 * Keeps new descriptors off the standard stream numbers and reserves disk space for files.
 */
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "qxrt/fileUtil.h"

#ifdef QX_RUNTIME_TESTING
#include <atomic>

#include "qxrt/fileUtilTesting.h"

namespace {
std::atomic<int> gRefusedReservation{0};
}  // namespace
#endif

int qxrt::aboveStandardStreams(int fd) noexcept {
  if (fd < 0 || fd > STDERR_FILENO) return fd;
  // Descriptor 1, for example, moves to 3 or higher, so output meant for stdout cannot land in the
  // file.
  const int moved = fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
  // close may change errno, which must still tell why fcntl failed.
  const int error = errno;
  close(fd);
  errno = error;
  return moved;
}

int qxrt::reserveFileSpace(int fd, off_t length) noexcept {
#ifdef QX_RUNTIME_TESTING
  if (const int refused = gRefusedReservation.load(std::memory_order_acquire)) return refused;
#endif
  int error;
  // posix_fallocate returns its error number instead of setting errno.
  while ((error = posix_fallocate(fd, 0, length)) == EINTR) {
  }
  return error;
}

#ifdef QX_RUNTIME_TESTING
void refuseReservationForTesting(int error) noexcept { gRefusedReservation.store(error, std::memory_order_release); }
#endif
