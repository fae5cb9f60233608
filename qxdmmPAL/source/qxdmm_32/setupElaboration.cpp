/*
 * Turns set-up failures into text that says what was looked for, why it failed and what to do.
 * describeMissingMessage and recordUnusableHost both attach these items to a status and pass it to
 * translateItems, which falls back to plain words when the translator leaves the text empty. The
 * first only fills a text, while the second also records the mapped code on the session.
 * nameShortage runs at the end of a failure instead: it rewrites error information already
 * recorded, using the shortage that loadRemedy may have noted earlier on the same thread.
 */
#include "setupElaboration.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "driverCommon/qxdmmCodes.h"
#include "driverCommon/qxdmmValues.h"
#include "processLanguage.h"
#include "qxerr/Status.h"
#include "qxerr/detailText.h"
#include "qxerr/translatorBlock.h"
#include "qxivi/engine.h"
#include "qxjson/json.h"
#include "qxrt/component.h"
#include "qxrt/shortage.h"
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
// The elaboration a failure keeps.
constexpr size_t kElaborationSize = 1024;

// The codes that say memory ran short: the runtime's, the status library's,
// the engine's and the I/O library's.
bool isMemoryCode(ViStatus code) {
  return code == qxrt::kMemoryFull || code == kStatus2MemoryFull || code == kOutOfMemory || code == kSessionOutOfMemory;
}

// Whether an item's usage is a key of its translator ("kSidlInvalidTag"),
// which only the translator turns into words, rather than a label.
bool isTranslatorKey(const char* usage) {
  // An empty usage stops at the first comparison, so usage[1] is read only after a 'k'. The casts
  // matter because the ctype functions are undefined for a negative char. "kSidlInvalidTag" is a
  // key; "kHz range" has no capital problem but fails at its space, so it stays a label.
  if (usage[0] != 'k' || std::isupper(static_cast<unsigned char>(usage[1])) == 0) return false;
  for (const char* c = usage; *c != '\0'; ++c) {
    if (std::isalnum(static_cast<unsigned char>(*c)) == 0) return false;
  }
  return true;
}

// A member of an item as text: a string unescaped, a number as written.
void memberText(const char* item, const char* key, char* out, size_t size) {
  // Emptied first, so a missing member, a value that does not parse, and a kind other than string
  // or number all leave "".
  out[0] = '\0';
  const char* value = jsonFindMember(item, key);
  if (value == nullptr) return;
  jsonValueInfo info{};
  if (jsonParseValue(value, &info) == nullptr) return;
  if (info.kind == kJsonString) {
    readDetailText(item, key, size - 1, false, out, size);
  } else if (info.kind == kJsonNumber && info.length < size) {
    // The length test above leaves room for the terminator. A number that does not fit is left out
    // whole, because one cut short would read as a different number.
    std::memcpy(out, info.start, info.length);
    out[info.length] = '\0';
  }
}

// The items of a status's report in plain words, one a line, for a reader
// without its translator.
void itemsInPlainWords(const char* detail, qxhtl::String& text) {
  const char* info = detail != nullptr ? jsonFindMember(detail, "translator_info") : nullptr;
  const char* items = info != nullptr ? jsonFindMember(info, "ordered_data") : nullptr;
  if (items == nullptr) return;
  qxerr::Status growth;
  for (const char* item = jsonFirstArrayElement(items); item != nullptr; item = jsonNextArrayElement(item)) {
    char usage[128];
    char value[512];
    char comment[512];
    memberText(item, "usage", usage, sizeof usage);
    memberText(item, "value", value, sizeof value);
    memberText(item, "comment", comment, sizeof comment);
    // Remembers where this item's text begins, so that the line break added for it can be taken
    // back if the item turns out to have nothing to show.
    const size_t before = text.size();
    if (before != 0) text.append("\n", growth);
    // A comment replaces both label and value. Without one, usage "Message catalogue" and value
    // "/a/b" give "Message catalogue: /a/b", while usage "kSidlInvalidTag" and value "7" give
    // "Refused: 7", since the bare key would mean nothing to a reader.
    if (comment[0] != '\0') {
      text.append(comment, growth);
    } else if (usage[0] != '\0' && !isTranslatorKey(usage)) {
      text.append(usage, growth);
      if (value[0] != '\0') {
        text.append(": ", growth);
        text.append(value, growth);
      }
    } else if (value[0] != '\0') {
      text.append("Refused: ", growth);
      text.append(value, growth);
    } else if (before != 0) {
      // Drops the line break of an item that added no words, which would otherwise leave a blank
      // line. The first item added no break, so it has nothing to drop.
      text.erase(text.data() + before, text.data() + text.size());
    }
  }
  // One status gathers the failures of every append. Text that could not grow is discarded whole,
  // so callers see an empty string and not a sentence with pieces missing.
  if (growth.isError()) text.clear();
}

}  // namespace

void translateItems(const qxerr::Status& status, qxhtl::String& text) noexcept {
  qxxlator::translateItems(status, processLanguageIndex(), text);
  if (text.empty()) itemsInPlainWords(status.detail, text);
}

// Checks existence, then kind, then permission, and returns the errno of the first that fails.
// stat follows symbolic links, so a link to a directory passes. AT_EACCESS tests the effective
// user and group, the ones that count when files are opened, where plain access would test the
// real ones.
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
  // secure_getenv gives null in a program running with raised privileges, such as a set-user-ID
  // one, so the variable then counts as not set.
  const char* variable = secure_getenv(kShareDirVariable);
  const bool fromVariable = variable != nullptr && variable[0] == '/';
  qxhtl::String subject;
  subject.assign(directory, growth);
  subject.append(fromVariable ? " (QXDMM_SHARE_DIR)" : " (QXDMM_SHARE_DIR is not set to an absolute path)", growth);
  // Probes the very path named in the subject, so the reason and the folder shown to the user
  // agree.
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
  // Four wordings, from whether the folder can be read and whether the message is known. For id
  // 12, ENOENT gives "no such directory: the text of message 12 cannot be read", and a readable
  // folder gives "no message file there holds the text of message 12". The buffer suffices: at
  // most 95 characters of `why` and 48 more.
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
  // A refused permission calls for a change of access rights first; the other cases call for a
  // correct path. EACCES can also come from a parent directory that may not be searched.
  const bool refused = error == EACCES || error == EPERM;
  qxerr::Status status;
  // If the error cannot be set, `text` stays as the caller passed it.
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

// The result points either at `otherwise` or into `buffer`, so the buffer must live as long as the
// returned pointer is used.
const char* loadRemedy(const char* loaderMessage, int32_t loadStatus, const char* otherwise,
                       char (&buffer)[256]) noexcept {
  const qxrt::tShortage shortage =
      loadStatus == qxrt::kMemoryFull ? qxrt::tShortage::kMemory : qxrt::shortageInLoaderMessage(loaderMessage);
  if (shortage == qxrt::tShortage::kNone) return otherwise;
  // Noted for the thread, so that nameShortage can still find the cause once the loader's message
  // is gone.
  qxrt::noteShortage(shortage);
  qxrt::tShortageWords words;
  qxrt::describeShortage(shortage, words);
  std::snprintf(buffer, sizeof buffer, "%s", words.remedy);
  return buffer;
}

void nameShortage(ViSession session) noexcept {
  ViStatus primary = 0;
  ViStatus secondary = 0;
  Ivi_GetAttributeViInt32(session, nullptr, IVI_ATTR_PRIMARY_ERROR, kOptionNone, &primary);
  Ivi_GetAttributeViInt32(session, nullptr, IVI_ATTR_SECONDARY_ERROR, kOptionNone, &secondary);
  // Only a negative primary code is a failure; success and warnings keep their information
  // untouched.
  if (primary >= 0) return;
  // Sources go from most to least specific: a shortage noted on this thread, then a memory code in
  // the error, and last the descriptors free at this moment.
  qxrt::tShortage shortage = qxrt::notedShortage();
  if (shortage == qxrt::tShortage::kNone && (isMemoryCode(primary) || isMemoryCode(secondary))) {
    shortage = qxrt::tShortage::kMemory;
  }
  if (shortage == qxrt::tShortage::kNone) shortage = qxrt::descriptorShortageNow();
  if (shortage == qxrt::tShortage::kNone) return;
  qxrt::tShortageWords words;
  qxrt::describeShortage(shortage, words);
  // The secondary code's text would come before the words; it stays only
  // when it says the same (a memory code for memory).
  const ViStatus kept = shortage == qxrt::tShortage::kMemory && isMemoryCode(secondary) ? secondary : VI_SUCCESS;
  char elaboration[kElaborationSize] = "";
  Ivi_GetAttributeViString(session, nullptr, IVI_ATTR_ERROR_ELABORATION, kOptionNone, sizeof elaboration,
                           elaboration);
  // The remedy may already be there, for instance through loadRemedy. The words are then not added
  // twice, and the information is written again only if the secondary code must go.
  if (std::strstr(elaboration, words.remedy) != nullptr) {
    if (kept != secondary) Ivi_SetErrorInfo(session, VI_TRUE, primary, kept, elaboration);
    return;
  }
  // What ran short first, then what the failure said, cut to what the
  // error information keeps.
  char text[kElaborationSize] = "";
  size_t used = 0;
  auto append = [&](const char* piece) {
    // `used` never exceeds 1023, so the subtraction cannot wrap. With 1000 characters used, a
    // piece of 100 is cut to 23; once the buffer is full, further pieces add nothing.
    const size_t size = std::min(std::strlen(piece), sizeof text - 1 - used);
    std::memcpy(text + used, piece, size);
    used += size;
    text[used] = '\0';
  };
  const char* const pieces[] = {"Reason: ", words.reason, "\nWhat to do: ", words.remedy};
  for (const char* piece : pieces) append(piece);
  if (elaboration[0] != '\0') {
    append("\n\n");
    append(elaboration);
  }
  // The primary code is written back unchanged, so the recorded error still matches the code the
  // failed call returns.
  Ivi_SetErrorInfo(session, VI_TRUE, primary, kept, text);
}

ViStatus recordUnusableHost(ViSession session, const qxerr::Status& failure) noexcept {
  // The loader's own message.
  const char* loader = failure.detail != nullptr ? jsonFindMember(failure.detail, "internal_error") : nullptr;
  char reason[512] = "";
  if (loader != nullptr) readDetailText(loader, "string", sizeof reason - 1, false, reason, sizeof reason);
  qxerr::Status items;
  // `failure` is const, so the items go onto a merged copy.
  items.mergeFrom(failure, nullptr);
  tElaborationWriter writer = initElaborationWithTranslator(kDriverTranslator, items);
  char remedy[256];
  addSetupItems(writer, "Host driver library", tRemoteSessionManager::kHostLibrary,
                reason[0] == '\0' ? nullptr : reason,
                loadRemedy(reason, failure.code,
                           "put the directory that holds libqxdmm.so on LD_LIBRARY_PATH, or install it where the "
                           "dynamic linker finds it",
                           remedy));
  qxhtl::String text;
  translateItems(items, text);
  // A copy, because setIviErrorFromStatus replaces its argument with the mapped code, which is
  // what gets returned: -88705 comes back as 0xBFFA4014.
  ViStatus code = failure.code;
  // With no text, null is passed and not "": null lets setIviErrorFromStatus keep an elaboration
  // already recorded with the unmapped code, which "" would replace.
  setIviErrorFromStatus(session, code, text.empty() ? nullptr : text.c_str());
  return code;
}

}  // namespace qxdmmPAL
