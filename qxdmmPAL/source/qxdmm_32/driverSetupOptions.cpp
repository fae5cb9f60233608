/*
 * Turns driver setup text into stored session settings: model, board type, auto-close behavior,
 * priority and four tokens. The text arrives either inside a comma-separated option string, from
 * which the DriverSetup items are picked, or as the bare setup value; both are widened from the
 * locale encoding and end in the same apply step. That step narrows the value to the language's
 * code page, parses it and overwrites just the settings whose tags are found, so earlier values
 * survive an absent tag. Errors travel in the caller's status, and once it is fatal the remaining
 * steps do nothing and the getters hand out fixed defaults.
 */
#include "driverSetupOptions.h"

#include <cstring>
#include <cwchar>

#include "qxerr/Status.h"
#include "qxerr/statusBridge.h"
#include "qxerr/tFixedStatus.h"
#include "qxerr/translatorBlock.h"
#include "qxmsg/language.h"
#include "qxmsg/messageLookup.h"
#include "qxrt/caselessCompare.h"
#include "qxrt/codes.h"
#include "qxrt/nString.h"
#include "qxrt/unitStatus.h"
#include "qxslid/DriverSetupParser.h"
#include "qxslid/parserStringUtils.h"

namespace qxdmmPAL {

namespace {

constexpr char kFile[] = "qxdmmDriverSetupOptions";
constexpr qxrt::tUnitStatus setCode{kFile};
// One more than the longest accepted text, for the terminating NUL.
constexpr size_t kValueBufferSize = kMaximumTextValue + 1;

// Position numbers stored with an error in place of real source lines, so they stay the same when
// the code moves.
enum tLine : int32_t { kLineConversion = 80, kLineGrowth = 95, kLineTooLong = 110 };

// The tags, registered in this order.
constexpr const char* kTags[] = {"Model",  "BoardType", "Bus",    "DebugSession", "AutoCloseBehavior", "Priority",
                                 "Token0", "Token1",    "Token2", "Token3",       "Language"};
// The index here is also the index into _tokens, so the order matters.
constexpr const char* kTokenTags[] = {"Token0", "Token1", "Token2", "Token3"};

// The models whose board type may be given as "Bus".
bool takesBus(const qxstd::string& model) {
  // The comparison is exact, so "v10a" does not qualify.
  return std::strcmp(model.c_str(), "V10A") == 0 || std::strcmp(model.c_str(), "V20A") == 0;
}

bool isItemSpace(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n'; }

// Narrows the range in place without touching the text. A range of nothing but spaces ends with
// begin equal to end, and no character outside it is read.
void trimWide(const wchar_t*& begin, const wchar_t*& end) {
  while (begin != end && isItemSpace(*begin)) ++begin;
  while (end != begin && isItemSpace(*(end - 1))) --end;
}

bool isDriverSetupKey(const wchar_t* begin, const wchar_t* end) {
  // Spelled in char32_t to suit the UTF-32 comparison; the casts below rely on wchar_t being 32
  // bits wide.
  static constexpr char32_t kKey[] = U"DriverSetup";
  const auto* first = reinterpret_cast<const char32_t*>(begin);
  const auto* last = reinterpret_cast<const char32_t*>(end);
  // The array has 12 elements with its terminator; subtracting one compares the 11 letters alone.
  return unicodeCaselessCompareUtf32(first, last, kKey, kKey + (sizeof kKey / sizeof kKey[0]) - 1) == 0;
}

// Runs one parser operation on a qxerr::Status made from the caller's
// tStatus2, and writes the result back.
template <class Operation>
void bridged(nQXMDBG100::tStatus2& status, Operation operation) {
  // Lets callers chain operations without checking between them: after a fatal error the later
  // ones are skipped.
  if (status.isFatal()) return;
  qxerr::Status local;
  qxerr::mdbgStatusToStatus(status, local);
  operation(local);
  qxerr::statusToMdbgStatus(local, status);
}

// A text value of the parser into `out` when present; a value longer than
// kMaximumTextValue fails with the tag named, and `out` is never written from
// a stale buffer.
void readText(qxslid::DriverSetupParser& parser, const char* tag, qxstd::string* out, bool& found,
              nQXMDBG100::tStatus2& status) {
  // Cleared here because the operation below may be skipped, which would leave the caller with the
  // answer for an earlier tag.
  found = false;
  bridged(status, [&](qxerr::Status& local) {
    char buffer[kValueBufferSize];
    size_t length = parser.getString(tag, buffer, sizeof buffer, found, local);
    if (local.isError() || !found) return;
    // A value of exactly kMaximumTextValue characters is one less than the buffer size and passes;
    // one character more is refused before the buffer is used.
    if (length >= sizeof buffer) {
      qxslid::setBadOptionValue(local, kFile, kLineTooLong, "kSidlSetupNotParsed", nullptr, nullptr);
      tElaborationWriter writer;
      attachTranslatorInfo(writer, "mxlator_qxDMM", local);
      char comment[64];
      std::snprintf(comment, sizeof comment, "%s value longer than %zu characters", tag, kMaximumTextValue);
      addCommentItem(writer, comment);
      found = false;
      return;
    }
    if (out != nullptr && !out->assign(buffer, length)) found = false;
  });
  // Reported after the bridge, since the result written back from the local status would not
  // include it.
  if (out != nullptr && out->failed()) setCode(status, qxrt::kStatus2MemoryFull, kLineGrowth);
}

}  // namespace

void qxdmmDriverSetupOptions::parseOptionString(const char* options, nQXMDBG100::tStatus2& status) noexcept {
  if (status.isFatal() || options == nullptr) return;
  qxstd::string narrow;
  qxstd::wstring wide;
  tFixedStatus fixed = tFixedStatus::make();
  if (!narrow.assign(options) || !nString::localeToWide(narrow, wide, fixed)) {
    // No code from the conversion means the string could not be stored, so memory is reported;
    // otherwise the conversion's own error is kept.
    if (fixed.code == 0) setCode(fixed, qxrt::kStatus2MemoryFull, kLineConversion);
    status.setCode(static_cast<int32_t>(fixed.code), fixed.component, fixed.file, static_cast<int32_t>(fixed.line));
    return;
  }
  const wchar_t* text = wide.c_str();
  const wchar_t* stop = text + wide.size();
  while (status.isNotFatal()) {
    const wchar_t* itemEnd = std::wmemchr(text, L',', stop - text);
    if (itemEnd == nullptr) itemEnd = stop;
    // The search takes the first equal sign and stops at the item's end, so "A, DriverSetup=x=y"
    // gives the second item the key "DriverSetup" and the value "x=y".
    const wchar_t* equal = std::wmemchr(text, L'=', itemEnd - text);
    const wchar_t* keyBegin = text;
    const wchar_t* keyEnd = equal != nullptr ? equal : itemEnd;
    trimWide(keyBegin, keyEnd);
    if (isDriverSetupKey(keyBegin, keyEnd)) {
      qxstd::wstring value;
      const wchar_t* valueBegin = equal != nullptr ? equal + 1 : text;
      if (!value.assign(valueBegin, itemEnd - valueBegin)) {
        setCode(status, qxrt::kStatus2MemoryFull, kLineGrowth);
        return;
      }
      // A repeated key is applied again in text order, so a later item overrides the settings it
      // names and leaves the others.
      apply(value, status);
    }
    // Must come before the step past the comma, because the last item has none and text would run
    // beyond stop.
    if (itemEnd == stop) break;
    text = itemEnd + 1;
  }
}

void qxdmmDriverSetupOptions::parseDriverSetupText(const char* text, nQXMDBG100::tStatus2& status) noexcept {
  if (status.isFatal() || text == nullptr) return;
  qxstd::string narrow;
  qxstd::wstring wide;
  tFixedStatus fixed = tFixedStatus::make();
  if (!narrow.assign(text) || !nString::localeToWide(narrow, wide, fixed)) {
    if (fixed.code == 0) setCode(fixed, qxrt::kStatus2MemoryFull, kLineConversion);
    status.setCode(static_cast<int32_t>(fixed.code), fixed.component, fixed.file, static_cast<int32_t>(fixed.line));
    return;
  }
  // The whole text is the value, so commas in it reach the parser instead of splitting it.
  apply(wide, status);
}

void qxdmmDriverSetupOptions::apply(const qxstd::wstring& value, nQXMDBG100::tStatus2& status) noexcept {
  if (status.isFatal() || value.empty()) return;
  qxstd::string narrow;
  bridged(status, [&](qxerr::Status& local) {
    int32_t xlatorLanguage = languageToXlatorLanguage(_language, local);
    if (local.isError()) return;
    // Starts from the local status, so what it already holds goes through the conversion and back.
    tFixedStatus fixed = statusToFixedStatus(local);
    nString::wideToNarrowChecked(value, narrow, codePageForLanguage(xlatorLanguage - 1), fixed);
    fixedStatusToStatus(fixed, local);
  });
  if (status.isFatal()) return;

  qxslid::DriverSetupParser parser;
  bridged(status, [&](qxerr::Status& local) {
    // The tags are registered before the strict parse.
    for (const char* tag : kTags) parser.addTag(tag, local);
    parser.parseStrict(narrow.c_str(), local);
  });
  bool found = false;
  readText(parser, "Model", &_model, found, status);
  bool boardTypeFound = false;
  readText(parser, "BoardType", &_boardType, boardTypeFound, status);
  // Bus is only a fallback for a missing BoardType, and the model must be read first because
  // takesBus looks at it. With model V10A, no BoardType and Bus "X", the board type becomes "X";
  // with a model not accepted there, the Bus value is read and dropped.
  if (!boardTypeFound && status.isNotFatal()) {
    qxstd::string bus;
    readText(parser, "Bus", &bus, found, status);
    if (found && takesBus(_model) && !_boardType.assign(bus.c_str(), bus.size())) {
      setCode(status, qxrt::kStatus2MemoryFull, kLineGrowth);
    }
  }
  // Nothing is stored for this tag, but an overlong value still fails the parse.
  readText(parser, "DebugSession", nullptr, found, status);
  bridged(status, [&](qxerr::Status& local) {
    // Read into a local first, so an absent tag or a failed read leaves the member as it was.
    int32_t behavior = 0;
    parser.getAutoCloseBehavior("AutoCloseBehavior", behavior, found, local);
    if (!local.isError() && found) _autoCloseBehavior = behavior;
  });
  bridged(status, [&](qxerr::Status& local) {
    int32_t priority = 0;
    parser.getInt32("Priority", priority, found, local);
    if (!local.isError() && found) _priority = priority;
  });
  for (size_t i = 0; i < 4; ++i) {
    bridged(status, [&](qxerr::Status& local) {
      uint32_t token = 0;
      parser.getUInt32(kTokenTags[i], token, found, local);
      if (!local.isError() && found) _tokens[i] = token;
    });
  }
}

int32_t qxdmmDriverSetupOptions::getAutoCloseBehavior(const nQXMDBG100::tStatus2& status) const noexcept {
  return status.isFatal() ? 1 : _autoCloseBehavior;
}

int32_t qxdmmDriverSetupOptions::getPriority(const nQXMDBG100::tStatus2& status) const noexcept {
  return status.isFatal() ? 0 : _priority;
}

void qxdmmDriverSetupOptions::getTokens(uint32_t (&tokens)[4], const nQXMDBG100::tStatus2& status) const noexcept {
  // A fatal status gives four zeros, so the caller's array is filled in either case.
  for (size_t i = 0; i < 4; ++i) tokens[i] = status.isFatal() ? 0 : _tokens[i];
}

void qxdmmDriverSetupOptions::getModel(qxstd::string& out, nQXMDBG100::tStatus2& status) const noexcept {
  // Cleared first, so a fatal status leaves an empty string and not the caller's old text.
  out.clear();
  if (status.isFatal()) return;
  // The stored string may itself have failed an earlier allocation; that is reported as out of
  // memory instead of passing its content on.
  if (_model.failed() || !out.assign(_model.c_str(), _model.size())) {
    setCode(status, qxrt::kStatus2MemoryFull, kLineGrowth);
  }
}

void qxdmmDriverSetupOptions::getBoardType(qxstd::string& out, nQXMDBG100::tStatus2& status) const noexcept {
  out.clear();
  if (status.isFatal()) return;
  if (_boardType.failed() || !out.assign(_boardType.c_str(), _boardType.size())) {
    setCode(status, qxrt::kStatus2MemoryFull, kLineGrowth);
  }
}

}  // namespace qxdmmPAL
