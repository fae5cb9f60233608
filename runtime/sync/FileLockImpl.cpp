/*
 * Takes and releases an exclusive flock on the descriptor of a caller's FILE, repeating calls that
 * a signal interrupts; the destructor neither unlocks nor closes it.
 */
#include "qxrt/FileLockImpl.h"

#include <sys/file.h>

#include <cerrno>

#include "qxerr/Status.h"
#include "qxerr/tElaborationWriter.h"
#include "qxrt/codes.h"
#include "qxrt/component.h"
#include "qxrt/errnoRecord.h"

namespace {

constexpr char kUnit[] = "FileLockImpl";

int flockRetried(int fd, int operation) {
  int result;
  while ((result = flock(fd, operation)) != 0 && errno == EINTR) {
  }
  return result;
}

}  // namespace

// With -1 as descriptor, flock fails and lock reports kOsFault.
FileLockImpl::FileLockImpl(FILE* file, qxerr::Status& status) noexcept
    : _fd(status.isError() || file == nullptr ? -1 : fileno(file)) {}

FileLockImpl::~FileLockImpl() = default;

void FileLockImpl::lock(qxerr::Status& status) noexcept {
  if (status.isError()) return;
  if (flockRetried(_fd, LOCK_EX) == 0) return;
  tErrnoRecord error;
  // Captured first, because setting the status may change errno.
  captureErrno(error);
  if (!status.setError(qxrt::kOsFault, {kUnit, 36, qxrt::kComponent, qxrt::kOsFaultConstant}, nullptr)) return;
  tElaborationWriter writer(status);
  writeErrnoElaboration(writer, error);
}

int FileLockImpl::unlock() noexcept { return flockRetried(_fd, LOCK_UN); }
