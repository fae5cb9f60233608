#include "setupElaboration.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "processLanguage.h"
#include "qxerr/Status.h"
#include "qxerr/detailText.h"
#include "qxerr/translatorBlock.h"
#include "qxjson/json.h"
#include "qxrt/component.h"
#include "qxrt/stdpath.h"
#include "qxxlator/mxlate.h"
#include "remote/tRemoteSessionManager.h"
#include "sessionSteps.h"
#include "statusMapping.h"

namespace qxdmmPAL {

namespace {

constexpr char kUnit[] = "qxdmmPAL/source/qxdmm_32/setupElaboration";
constexpr uint32_t kLineMessage = 40;
// Where the driver's message files lie below the shared directory.
constexpr char kMessageFolder[] = "/mwerrors/qxDMM";

}  // namespace

void translateItems(const qxerr::Status& status, qxhtl::String& text) noexcept {
  qxxlator::translateItems(status, processLanguageIndex(), text);
}

int probeMessageFolder(const char* path) noexcept {
  struct stat info {};
  if (stat(path, &info) != 0) return errno;
  if (!S_ISDIR(info.st_mode)) return ENOTDIR;
  // Its files are listed and opened: it must be readable and searchable.
  if (faccessat(AT_FDCWD, path, R_OK | X_OK, AT_EACCESS) != 0) return errno;
  return 0;
}

void describeMissingMessage(int32_t id, int32_t code, qxhtl::String& text, tFolderProbe probe) noexcept {
  qxerr::Status growth;
  qxhtl::String directory;
  stdpathQxShared32Dir(directory, growth);
  directory.append(kMessageFolder, growth);
  const char* variable = secure_getenv(kShareDirVariable);
  const bool fromVariable = variable != nullptr && variable[0] == '/';
  qxhtl::String subject;
  subject.assign(directory, growth);
  subject.append(fromVariable ? " (QXDMM_SHARE_DIR)" : " (QXDMM_SHARE_DIR is not set to an absolute path)", growth);
  const int error = probe(directory.c_str());
  // Why the folder gives no texts; nothing when it can be read.
  char why[96] = "";
  if (error == ENOENT) {
    std::snprintf(why, sizeof why, "no such directory");
  } else if (error == ENOTDIR) {
    std::snprintf(why, sizeof why, "not a directory");
  } else if (error == EACCES || error == EPERM) {
    std::snprintf(why, sizeof why, "the directory may not be read (%s)", std::strerror(error));
  } else if (error != 0) {
    std::snprintf(why, sizeof why, "the directory cannot be read (%s)", std::strerror(error));
  }
  char reason[192];
  if (why[0] == '\0') {
    if (id == kMessageNotKnown) {
      std::snprintf(reason, sizeof reason, "no message file there holds a text the driver looked up");
    } else {
      std::snprintf(reason, sizeof reason, "no message file there holds the text of message %d", id);
    }
  } else if (id == kMessageNotKnown) {
    std::snprintf(reason, sizeof reason, "%s: the driver's message texts cannot be read", why);
  } else {
    std::snprintf(reason, sizeof reason, "%s: the text of message %d cannot be read", why, id);
  }
  const bool refused = error == EACCES || error == EPERM;
  qxerr::Status status;
  if (!status.setError(code, {kUnit, kLineMessage, qxrt::kComponent, nullptr}, nullptr)) return;
  tElaborationWriter items = initElaborationWithTranslator(kDriverTranslator, status);
  addSetupItems(items, "Message catalogue", subject.c_str(), reason,
                refused ? "let this process's user read and search the directory and its mwerrors folders, or set "
                          "QXDMM_SHARE_DIR to the absolute path of a share directory it may read, which holds "
                          "mwerrors/qxDMM"
                        : "set QXDMM_SHARE_DIR to the absolute path of the installation's share directory (in a "
                          "checkout: its share folder), which holds mwerrors/qxDMM");
  translateItems(status, text);
}

ViStatus recordUnusableHost(ViSession session, const qxerr::Status& failure) noexcept {
  // The loader's own message.
  const char* loader = failure.detail != nullptr ? jsonFindMember(failure.detail, "internal_error") : nullptr;
  char reason[512] = "";
  if (loader != nullptr) readDetailText(loader, "string", sizeof reason - 1, false, reason, sizeof reason);
  qxerr::Status items;
  items.mergeFrom(failure, nullptr);
  tElaborationWriter writer = initElaborationWithTranslator(kDriverTranslator, items);
  addSetupItems(writer, "Host driver library", tRemoteSessionManager::kHostLibrary,
                reason[0] == '\0' ? nullptr : reason,
                "put the directory that holds libqxdmm.so on LD_LIBRARY_PATH, or install it where the dynamic "
                "linker finds it");
  qxhtl::String text;
  translateItems(items, text);
  ViStatus code = failure.code;
  setIviErrorFromStatus(session, code, text.empty() ? nullptr : text.c_str());
  return code;
}

}  // namespace qxdmmPAL
