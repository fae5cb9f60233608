/*
 * Reads a whole regular file into a byte vector with a zero byte after the content, and reports
 * failures into a status. The size from fstat fixes both the buffer and how much is read, so bytes
 * appended to the file later are not picked up. A failed open leaves the vector untouched, while a
 * short read keeps what arrived, followed by zeros.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "qxerr/Status.h"
#include "qxneutral/regularFile.h"
#include "qxrt/codes.h"
#include "qxrt/component.h"
#include "qxrt/errnoRecord.h"
#include "qxrt/fileUtil.h"
#include "qxrt/runtimeProfile.h"

#ifdef QX_RUNTIME_TESTING
#include <atomic>

#include "qxrt/fileUtilTesting.h"
#endif

namespace {

constexpr char kUnit[] = "qxsysq";
constexpr uint32_t kOpenLine = 112;
constexpr uint32_t kReadLine = 131;

#ifdef QX_RUNTIME_TESTING
std::atomic<void (*)(int)> gOpenObserver{nullptr};
#endif

// `error` the errno of a failed open, or `notAFile` what the path names
// instead of a regular file.
void reportOpenFailure(const char* path, const tErrnoRecord& error, const char* notAFile, qxerr::Status& status) {
  tApalSourceLocation where{kUnit, kOpenLine, qxrt::kComponent, qxrt::kResourceNotFoundConstant};
  // When the status does not take the code, its detail is left alone, so an earlier error keeps
  // its own description.
  if (!status.setError(qxrt::kResourceNotFound, where, nullptr)) return;
  tElaborationWriter writer(status);
  // errno describes a failed open only; a path refused for its kind gets a "reason" member
  // instead.
  if (notAFile == nullptr) writeErrnoElaboration(writer, error);
  writer.beginObject("qxsysq_debug").addString("desc", "error opening file").addString("filename", path);
  if (notAFile != nullptr) writer.addString("reason", notAFile);
  writer.endObject();
}

void reportShortRead(const char* path, uint64_t size, uint64_t read, const tErrnoRecord& error, qxerr::Status& status) {
  tApalSourceLocation where{kUnit, kReadLine, qxrt::kComponent, qxrt::kOsFaultConstant};
  if (!status.setError(qxrt::kOsFault, where, nullptr)) return;
  tElaborationWriter writer(status);
  writeErrnoElaboration(writer, error);
  writer.beginObject("qxsysq_debug")
      .addString("desc", "didn't read full content of file")
      .addUInt64("fileSize", size)
      .addUInt64("fread_return", read)
      .addString("filename", path)
      .endObject();
}

// Makes the vector exactly n zero bytes; on a failed growth it keeps its old
// contents.
bool resizeZeroed(qxhtl::Vector<char>& bytes, size_t n, qxerr::Status& status) {
  if (bytes.size() < n) {
    // Growing inserts only the difference: from 3 bytes to 6 it adds 3 at the end, and the memset
    // below then wipes the old 3 as well.
    if (!bytes.insert(bytes.size(), n - bytes.size(), '\0', status)) return false;
  } else {
    bytes.clear();
    bytes.insert(0, n, '\0', status);
  }
  std::memset(bytes.data(), 0, n);
  return true;
}

// Up to `size` bytes into `out`; what arrived.
size_t readUpTo(int fd, char* out, size_t size) {
  size_t done = 0;
  // One read may deliver less than asked, so the loop continues at `done` until `size` bytes
  // arrived, the file ends (0) or a read fails. A read interrupted by a signal is retried.
  while (done < size) {
    const ssize_t n = read(fd, out + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  return done;
}

}  // namespace

#ifdef QX_RUNTIME_TESTING
void observeWholeFileOpensForTesting(void (*observer)(int fd)) noexcept {
  gOpenObserver.store(observer, std::memory_order_release);
}
#endif

void readWholeFile(const char* path, qxhtl::Vector<char>& bytes, qxerr::Status& status) noexcept {
  if (status.isError() && qxrt::kRuntimeProfile.readOnError == qxrt::tReadOnError::kNothing) return;
  if (path == nullptr) path = "";
  // Only a regular file, opened without waiting: a FIFO or a device at the
  // path is refused, not waited on.
  const char* notAFile = nullptr;
  const int fd = qxneutral::openRegularFile(path, notAFile);
  if (fd < 0) {
    tErrnoRecord error;
    // Captured before any other call can overwrite errno; the later error paths likewise capture
    // it before close.
    captureErrno(error);
    reportOpenFailure(path, error, notAFile, status);
    return;
  }
  // Reached with an error only under a profile that still opens the file: the open is attempted,
  // but nothing is read and `bytes` stays as it was.
  if (status.isError()) {
    close(fd);
    return;
  }

  struct stat info {};
  if (fstat(fd, &info) != 0 || info.st_size < 0) {
    // Its size is unknown, so nothing counts as read.
    tErrnoRecord error;
    captureErrno(error);
    close(fd);
    if (resizeZeroed(bytes, 1, status)) reportShortRead(path, 0, 0, error, status);
    return;
  }
  const auto size = static_cast<size_t>(info.st_size);
  // One byte more than the file: 5 bytes of content give a vector of 6, with the terminator at
  // index 5.
  if (!resizeZeroed(bytes, size + 1, status)) {
    close(fd);
    return;
  }
#ifdef QX_RUNTIME_TESTING
  // Runs between sizing and the first read, so a test can act on the open file at that point.
  if (auto* observer = gOpenObserver.load(std::memory_order_acquire); observer != nullptr) observer(fd);
#endif
  // Reaching the end of the file sets no errno, so without this a file that shrank would be
  // reported with a stale error.
  errno = 0;
  const size_t got = readUpTo(fd, bytes.data(), size);
  if (got != size) {
    tErrnoRecord error;
    captureErrno(error);
    reportShortRead(path, size, got, error, status);
  }
  bytes.data()[size] = '\0';
  close(fd);
}
