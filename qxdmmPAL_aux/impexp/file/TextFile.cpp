#include "impexp/file/TextFile.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include "impexp/importexport/errors.h"

namespace impexp {

namespace {
constexpr char kReaderUnit[] = "impexp/file/TextFileReader";
constexpr char kWriterUnit[] = "impexp/file/TextFileWriter";
constexpr int kTemporaryNameAttempts = 64;

[[noreturn]] void readFailure(const std::string& path, uint32_t line, bool withComment) {
  raise(kErrReadingFile, {kReaderUnit, line}, [&](tElaborationWriter& items) {
    if (withComment) addCommentItem(items, "Failed to read file");
    addUsageItem(items, kUsageFilePath, path.c_str());
  });
}

[[noreturn]] void writeFailure(const std::string& path, uint32_t line) {
  raise(kErrWritingFile, {kWriterUnit, line},
        [&](tElaborationWriter& items) { addUsageItem(items, kUsageFilePath, path.c_str()); });
}

bool writeAll(int fd, const char* data, size_t length) {
  while (length > 0) {
    ssize_t written = ::write(fd, data, length);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += written;
    length -= static_cast<size_t>(written);
  }
  return true;
}

// The file a write lands in: the end of a chain of symbolic links, or the
// path itself when it is no link or the link leads nowhere yet.
std::string resolveTarget(const std::string& path) {
  struct stat info {};
  if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
  char* resolved = realpath(path.c_str(), nullptr);
  if (resolved == nullptr) return path;
  std::string target(resolved);
  std::free(resolved);
  return target;
}

std::string directoryOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return "";
  return path.substr(0, slash + 1);
}

// A new, exclusively created file beside `target`; -1 when none can be made.
int createTemporary(const std::string& target, std::string& name) {
  static std::atomic<unsigned> sequence{0};
  std::string directory = directoryOf(target);
  for (int attempt = 0; attempt < kTemporaryNameAttempts; ++attempt) {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    char suffix[64];
    std::snprintf(suffix, sizeof suffix, ".qxaux-%ld-%u-%lx.tmp", static_cast<long>(getpid()), sequence++,
                  static_cast<unsigned long>(now.tv_nsec));
    name = directory + suffix;
    int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) return fd;
    if (errno != EEXIST) return -1;
  }
  return -1;
}

void writeInPlace(const std::string& path, const std::string& target, const void* data, size_t length) {
  std::FILE* file = std::fopen(target.c_str(), "wb");
  if (file == nullptr) writeFailure(path, 85);
  bool written = std::fwrite(data, 1, length, file) == length;
  bool flushed = std::fflush(file) == 0;
  bool closed = std::fclose(file) == 0;
  if (!written || !flushed || !closed) writeFailure(path, 89);
}
}  // namespace

TextFileReader::TextFileReader(const std::string& path) : _path(path) {
  // Non-blocking, so a FIFO without a writer is refused instead of waited on.
  _fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (_fd < 0) readFailure(_path, 96, false);
}

TextFileReader::~TextFileReader() {
  if (_fd >= 0) close(_fd);
}

std::string TextFileReader::readAll() {
  struct stat info {};
  if (fstat(_fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 0) readFailure(_path, 105, true);
  std::string content(static_cast<size_t>(info.st_size), '\0');
  size_t done = 0;
  while (done < content.size()) {
    ssize_t got = read(_fd, content.data() + done, content.size() - done);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) readFailure(_path, 111, true);
    done += static_cast<size_t>(got);
  }
  return content;
}

void TextFileWriter::write(const void* data, size_t length) {
  std::string target = resolveTarget(_path);
  struct stat info {};
  bool exists = stat(target.c_str(), &info) == 0;
  if (exists && !S_ISREG(info.st_mode)) {
    writeInPlace(_path, target, data, length);
    return;
  }
  std::string temporary;
  int fd = createTemporary(target, temporary);
  if (fd < 0) {
    writeInPlace(_path, target, data, length);
    return;
  }
  bool ok = !exists || fchmod(fd, info.st_mode & 07777) == 0;
  ok = writeAll(fd, static_cast<const char*>(data), length) && ok;
  ok = close(fd) == 0 && ok;
  ok = ok && std::rename(temporary.c_str(), target.c_str()) == 0;
  if (!ok) {
    unlink(temporary.c_str());
    writeFailure(_path, 137);
  }
}

}  // namespace impexp
