#include <cctype>
#include <cstdlib>
#include <cstring>

#include "qxerr/Status.h"
#include "qxhtl/Vector.h"
#include "qxneutral/installedShare.h"
#include "qxrt/codes.h"
#include "qxrt/fileUtil.h"
#include "qxrt/stdpath.h"
#include "qxrt/textScan.h"

#ifdef QX_RUNTIME_TESTING
#include <atomic>

#include "qxrt/stdpathTesting.h"
#endif

namespace {

constexpr char kShareDirConfig[] = "/etc/quorvex/share/share.dir";
constexpr char kDefaultSharedDir[] = "/usr/local/quorvex/share";
constexpr char kCommonAppDataDir[] = "/var/local/quorvex";
constexpr char kDefaultTempDir[] = "/tmp";

#ifdef QX_RUNTIME_TESTING
std::atomic<const char*> gShareDirConfigOverride{nullptr};
std::atomic<const char*> gLibraryPathOverride{nullptr};
#endif

// The real path of the library this copy of the runtime is linked into;
// empty in a program.
const char* ownLibraryPath() {
#ifdef QX_RUNTIME_TESTING
  if (const char* path = gLibraryPathOverride.load(std::memory_order_acquire)) return path;
#endif
  static const qxneutral::tLibraryPath own(reinterpret_cast<const void*>(&installedShareDir));
  return own.path;
}

// Made while the library loads (no test override is set yet): a child forked
// while another thread was making it at a first use would wait on its guard
// for ever.
[[maybe_unused]] const bool gOwnLibraryPathBuiltAtLoad = (ownLibraryPath(), true);

// The one place that names the configuration file.
const char* shareDirConfigPath() {
#ifdef QX_RUNTIME_TESTING
  if (const char* path = gShareDirConfigOverride.load(std::memory_order_acquire)) return path;
#endif
  return kShareDirConfig;
}

bool isSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }
bool endsTrimmed(char c) { return isSpace(c) || c == '\0' || c == '/'; }

// `text` without white space, NULs and '/' at its end and white space at its start.
void assignTrimmed(const char* begin, const char* end, qxhtl::String& out, qxerr::Status& status) {
  const char* last = qxrt::findLastNotMatching(begin, end, endsTrimmed);
  out.assign(qxrt::findFirstNotMatching(begin, last, isSpace), last, status);
}

}  // namespace

#ifdef QX_RUNTIME_TESTING
void setShareDirConfigPathForTesting(const char* path) noexcept {
  gShareDirConfigOverride.store(path, std::memory_order_release);
}

void setInstalledLibraryPathForTesting(const char* path) noexcept {
  gLibraryPathOverride.store(path, std::memory_order_release);
}
#endif

bool installedShareDir(const char* holding, qxhtl::String& out, qxerr::Status& status) noexcept {
  if (status.isError()) return false;
  const char* library = ownLibraryPath();
  qxneutral::tPathBuffer share;
  if (library[0] == '\0' || !qxneutral::shareBeside(library, holding, share)) return false;
  return out.assign(share, status);
}

void stdpathQxShared32Dir(qxhtl::String& out, qxerr::Status& status) noexcept {
  if (status.isError()) return;
  if (const char* value = secure_getenv(kShareDirVariable)) {
    const char* end = value + std::strlen(value);
    const char* first = qxrt::findFirstNotMatching(value, end, isSpace);
    if (first != end && *first == '/' && qxrt::findLastNotMatching(first, end, endsTrimmed) != first) {
      assignTrimmed(value, end, out, status);
      return;
    }
  }
  if (installedShareDir(kDriverMessagesFolder, out, status) || status.isError()) return;
  qxerr::Status readStatus;
  qxhtl::Vector<char> bytes;
  readWholeFile(shareDirConfigPath(), bytes, readStatus);
  if (readStatus.code == qxrt::kMemoryFull) {
    // Running out of memory is no reason to answer with another directory.
    status.mergeFrom(readStatus, nullptr);
    return;
  }
  if (readStatus.isError()) {
    out.assign(kDefaultSharedDir, status);
    return;
  }
  assignTrimmed(bytes.data(), bytes.data() + bytes.size(), out, status);
}

void qxShared32Dir(qxhtl::String& out, qxerr::Status& status) noexcept { stdpathQxShared32Dir(out, status); }

void errorsDirectory(qxhtl::String& out, qxerr::Status& status) noexcept {
  stdpathQxShared32Dir(out, status);
  out.append("/errors", status);
}

void qxSharedDir(qxhtl::String& out, qxerr::Status& status) noexcept { stdpathQxShared32Dir(out, status); }

void commonAppDataDir(qxhtl::String& out, qxerr::Status& status) noexcept { out.assign(kCommonAppDataDir, status); }

void tempDir(qxhtl::String& out, qxerr::Status& status) noexcept {
  if (status.isError()) return;
  const char* value = std::getenv("TMPDIR");
  out.assign(value != nullptr ? value : kDefaultTempDir, status);
}
