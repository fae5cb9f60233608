#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "qxerr/Status.h"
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
std::atomic<void (*)(FILE*)> gOpenObserver{nullptr};
#endif

void reportOpenFailure(const char* path, const tErrnoRecord& error, qxerr::Status& status) {
  tApalSourceLocation where{kUnit, kOpenLine, qxrt::kComponent, qxrt::kResourceNotFoundConstant};
  if (!status.setError(qxrt::kResourceNotFound, where, nullptr)) return;
  tElaborationWriter writer(status);
  writeErrnoElaboration(writer, error);
  writer.beginObject("qxsysq_debug").addString("desc", "error opening file").addString("filename", path).endObject();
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

// A directory opens for reading on Linux and claims a size near 2^63; it is
// refused as unopenable instead of sizing a buffer for it.
bool isDirectory(FILE* file) {
  struct stat info;
  return fstat(fileno(file), &info) == 0 && S_ISDIR(info.st_mode);
}

// Makes the vector exactly n zero bytes; on a failed growth it keeps its old
// contents.
bool resizeZeroed(qxhtl::Vector<char>& bytes, size_t n, qxerr::Status& status) {
  if (bytes.size() < n) {
    if (!bytes.insert(bytes.size(), n - bytes.size(), '\0', status)) return false;
  } else {
    bytes.clear();
    bytes.insert(0, n, '\0', status);
  }
  std::memset(bytes.data(), 0, n);
  return true;
}

}  // namespace

#ifdef QX_RUNTIME_TESTING
void observeWholeFileOpensForTesting(void (*observer)(FILE* file)) noexcept {
  gOpenObserver.store(observer, std::memory_order_release);
}
#endif

void readWholeFile(const char* path, qxhtl::Vector<char>& bytes, qxerr::Status& status) noexcept {
  if (status.isError() && qxrt::kRuntimeProfile.readOnError == qxrt::tReadOnError::kNothing) return;
  if (path == nullptr) path = "";
  FILE* file = std::fopen(path, "rbe");
#ifdef QX_RUNTIME_TESTING
  if (auto* observer = gOpenObserver.load(std::memory_order_acquire); observer != nullptr && file != nullptr) {
    observer(file);
  }
#endif
  if (file != nullptr && isDirectory(file)) {
    std::fclose(file);
    file = nullptr;
    errno = EISDIR;
  }
  if (file == nullptr) {
    tErrnoRecord error;
    captureErrno(error);
    reportOpenFailure(path, error, status);
    return;
  }
  if (status.isError()) {
    std::fclose(file);
    return;
  }

  long end = -1;
  if (std::fseek(file, 0, SEEK_END) == 0) end = std::ftell(file);
  if (end < 0) {
    // Not seekable: its size is unknown, so nothing counts as read.
    tErrnoRecord error;
    captureErrno(error);
    std::fclose(file);
    if (resizeZeroed(bytes, 1, status)) reportShortRead(path, 0, 0, error, status);
    return;
  }
  std::rewind(file);
  size_t size = static_cast<size_t>(end);
  if (!resizeZeroed(bytes, size + 1, status)) {
    std::fclose(file);
    return;
  }
  errno = 0;
  size_t read = std::fread(bytes.data(), 1, size, file);
  if (read != size) {
    tErrnoRecord error;
    captureErrno(error);
    reportShortRead(path, size, read, error, status);
  }
  bytes.data()[size] = '\0';
  std::fclose(file);
}
