#include "qxmsai/statusString.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <mutex>
#include <new>
#include <utility>

#include "explanationFiles.h"
#include "qxmsai/testing.h"
#include "qxneutral/installedShare.h"
#include "qxpalu/fork.h"

namespace {

using qxmsai::tText;
using qxmsai::tWideText;

constexpr char kComponent[] = "qxmsai";
// The status library's code for a lack of memory.
constexpr int32_t kMemoryFull = -50352;
constexpr char kShareDirConfig[] = "/etc/quorvex/share/share.dir";
constexpr char kDefaultSharedDir[] = "/usr/local/quorvex/share";
constexpr char kShareDirVariable[] = "QXDMM_SHARE_DIR";
constexpr char kGeneralTablesFolder[] = "errors";
constexpr const char* kLanguageDirs[] = {"English", "French", "German", "Japanese", "Korean", "ChineseS"};

// The texts of every directory read, kept until the process ends, so callers
// may hold the pointers without owning them. Guarded by gStoreMutex.
struct tTextStore {
  std::map<tText, qxmsai::tCatalogue, std::less<>,
           qxpalu_standin::tMallocAllocator<std::pair<const tText, qxmsai::tCatalogue>>>
      catalogues;
  tText configPath = kShareDirConfig;
};

// Made when the library loads, apart from the store, which is made under it
// at its first use, so that no fork finds the store half made.
tPalForkMutex gStoreMutex{"status-string store"};

// Never destroyed: the texts outlive every caller. Callers hold gStoreMutex.
tTextStore& store() {
  static tTextStore* instance = qxpalu_standin::createImmortal<tTextStore>();
  return *instance;
}

// The text of `code` in `directory`, whose files are read at its first
// lookup; a directory that cannot be read is tried again next time.
const wchar_t* findIn(const tText& directory, int32_t code) {
  std::lock_guard<tPalForkMutex> lock(gStoreMutex);
  tTextStore& s = store();
  auto catalogue = s.catalogues.find(directory);
  if (catalogue == s.catalogues.end()) {
    qxmsai::tCatalogue read;
    if (!qxmsai::readDirectory(directory, read)) return nullptr;
    catalogue = s.catalogues.emplace(directory, std::move(read)).first;
  }
  auto text = catalogue->second.find(code);
  return text != catalogue->second.end() ? text->second.c_str() : nullptr;
}

// Without white space, NULs and '/' at the end and white space at the start.
tText trimmedDirectory(tText text) {
  auto space = [](char ch) { return std::isspace(static_cast<unsigned char>(ch)) != 0; };
  while (!text.empty() && (space(text.back()) || text.back() == '/' || text.back() == '\0')) text.pop_back();
  size_t first = 0;
  while (first < text.size() && space(text[first])) ++first;
  return text.substr(first);
}

// The real path of this library.
const qxneutral::tLibraryPath& ownLibrary() {
  static const qxneutral::tLibraryPath own(reinterpret_cast<const void*>(&ownLibrary));
  return own;
}

// Made while the library loads: a child forked while another thread was
// making it at a first use would wait on its guard for ever.
[[maybe_unused]] const bool gOwnLibraryBuiltAtLoad = (ownLibrary(), true);

// The share folder of the prefix this library was installed in, when it
// holds the general tables; empty otherwise.
tText installedSharedDirectory() {
  const qxneutral::tLibraryPath& own = ownLibrary();
  qxneutral::tPathBuffer share;
  if (own.path[0] == '\0' || !qxneutral::shareBeside(own.path, kGeneralTablesFolder, share)) return {};
  return share;
}

// QXDMM_SHARE_DIR when it holds an absolute path, else the share folder of
// the installation, else the configuration file's first line, else the
// default.
tText sharedDirectory() {
  if (const char* value = secure_getenv(kShareDirVariable)) {
    tText fromEnvironment = trimmedDirectory(value);
    if (!fromEnvironment.empty() && fromEnvironment[0] == '/') return fromEnvironment;
  }
  if (tText installed = installedSharedDirectory(); !installed.empty()) return installed;
  tText path;
  {
    std::lock_guard<tPalForkMutex> lock(gStoreMutex);
    tTextStore& s = store();
    path = s.configPath;
  }
  const qxmsai::tFile file(qxmsai::openForReading(path));
  if (file == nullptr) return kDefaultSharedDir;
  tText text;
  int c = 0;
  while ((c = std::fgetc(file.get())) != EOF && c != '\n') text.push_back(static_cast<char>(c));
  return trimmedDirectory(std::move(text));
}

// The language's directory below `root`, then English. Throws
// std::bad_alloc when memory is short; a directory read in part is not kept.
const wchar_t* lookUp(const tText& root, int32_t code, nQXMSAI100::tStatusStringLanguage language,
                      nQXMDBG100::tStatus2& status) {
  int32_t index = language >= 0 && language < 6 ? language : 0;
  if (const wchar_t* text = findIn(root + kLanguageDirs[index] + "/", code)) return text;
  if (index != 0) {
    if (const wchar_t* text = findIn(root + kLanguageDirs[0] + "/", code)) return text;
  }
  status.setCode(nQXMSAI100::kStatusStringNotFound, kComponent, "statusString", __LINE__);
  return nullptr;
}

}  // namespace

namespace nQXMSAI100 {

const wchar_t* MAPIGetStatusString(const wchar_t* directory, int32_t code, tStatusStringLanguage language,
                                   nQXMDBG100::tStatus2& status) noexcept {
  if (status.isFatal()) return nullptr;
  if (directory == nullptr) {
    status.setCode(kStatusStringNotFound, kComponent, "statusString", __LINE__);
    return nullptr;
  }
  try {
    return lookUp(qxmsai::encodeUtf8(directory), code, language, status);
  } catch (const std::bad_alloc&) {
    status.setCode(kMemoryFull, kComponent, "statusString", __LINE__);
    return nullptr;
  }
}

const wchar_t* MAPIGetStatusString(int32_t code, tStatusStringLanguage language,
                                   nQXMDBG100::tStatus2& status) noexcept {
  if (status.isFatal()) return nullptr;
  try {
    return lookUp(sharedDirectory() + "/errors/", code, language, status);
  } catch (const std::bad_alloc&) {
    status.setCode(kMemoryFull, kComponent, "statusString", __LINE__);
    return nullptr;
  }
}

}  // namespace nQXMSAI100

namespace qxmsai_test {

void setShareDirConfigPath(const char* path) {
  std::lock_guard<tPalForkMutex> lock(gStoreMutex);
  tTextStore& s = store();
  s.configPath = path != nullptr ? path : kShareDirConfig;
}

void forgetDirectories() {
  std::lock_guard<tPalForkMutex> lock(gStoreMutex);
  tTextStore& s = store();
  s.catalogues.clear();
}

}  // namespace qxmsai_test
