/*
 * Turns a status code into readable text. The code is unrebased and classified, then one describer
 * per kind fills the text from the message lookup, the DAQ table or the IVI engine. The outcome of
 * that work goes into a step status apart from the caller's, and a fatal step usually has its own
 * description put in place of the text. On top of this, formatErrorMessage takes the driver prefix
 * from the session, converts the text to narrow characters and copies what fits into a caller's
 * buffer.
 */
#include "qxmsg/describeStatusCode.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cwchar>

#include "messageFormat.h"
#include "qxerr/tFixedStatus.h"
#include "qxivi/engine.h"
#include "qxmdbg/tStatus2.h"
#include "qxmsai/statusString.h"
#include "qxmsg/daqErrorTable.h"
#include "qxmsg/language.h"
#include "qxmsg/messageLookup.h"
#include "qxmsg/statusCodes.h"
#include "qxmsg/withFixedStatus.h"
#include "qxrt/codes.h"
#include "qxrt/component.h"
#include "qxrt/nString.h"
#include "qxrt/unitStatus.h"

namespace {

constexpr qxrt::tUnitStatus setCode{"qxSMID"};
constexpr int32_t kKindFramework = 1;
constexpr int32_t kKindDaq = 4;
// A file that cannot be opened: never described in place of the text.
constexpr int32_t kFileNotOpened = -50204;
constexpr size_t kTextCapacity = qxmsg::kMessageTextCapacity;

// The lookup's text replaces `text` unless the lookup failed and the caller
// does not take text on failure.
int32_t lookUpText(int32_t code, int32_t language, const char* prefix, qxstd::wstring& text, bool takeTextOnError) {
  qxstd::wstring found;
  int32_t result = lookupStatusString(code, language, prefix, found, false);
  if (result < 0 && !takeTextOnError) return result;
  text.swap(found);
  return result;
}

void limitLength(qxstd::wstring& text) {
  // Cutting to one less than the capacity leaves room for a terminator.
  if (text.size() >= kTextCapacity) text.resize(kTextCapacity - 1);
}

// The text looked up is that of kFrameworkCodeMessage, not of the code itself: it serves as a
// template into which printCode puts the code.
void describeFrameworkCode(int32_t code, int32_t language, const char* prefix, qxstd::wstring& text,
                           nQXMDBG100::tStatus2& step) {
  qxstd::wstring format;
  int32_t result = lookUpText(kFrameworkCodeMessage, language, prefix, format, true);
  if (result < 0) return setCode(step, result, 53);
  if (!qxmsg::printCode(format, code, text)) return setCode(step, qxrt::kStatus2MemoryFull, 54);
  limitLength(text);
  setCode(step, result, 56);
}

// The table is searched by the low 16 bits taken as a signed number, first as they are, then
// negated. For -200077 the low half is -3469, so -3469 is tried and then 3469.
const char* daqDescription(int32_t code) {
  auto low = static_cast<int16_t>(static_cast<uint32_t>(code) & 0xFFFFu);
  ViConstString found = nullptr;
  if (Ivi_GetStringFromTable(kDaqErrorTable, low, &found) == VI_SUCCESS && found != nullptr) return found;
  if (Ivi_GetStringFromTable(kDaqErrorTable, -static_cast<ViInt32>(low), &found) == VI_SUCCESS && found != nullptr) {
    return found;
  }
  return "No description available. ";
}

void describeDaqCode(int32_t code, qxstd::wstring& text, nQXMDBG100::tStatus2& step) {
  char header[64];
  // The longest code, -2147483648, gives 34 characters, so the header fits with its terminator.
  std::snprintf(header, sizeof header, "QXDAQ Error %ld occurred:\n", static_cast<long>(code));
  qxstd::string narrow;
  if (!narrow.assign(header) || !narrow.append(daqDescription(code))) {
    return setCode(step, qxrt::kStatus2MemoryFull, 74);
  }
  withFixedStatus([&](tFixedStatus& fixed) { nString::localeToWideChecked(narrow, text, 0, fixed); }, step);
}

void describeIviCode(int32_t code, int32_t language, const char* prefix, qxstd::wstring& text,
                     nQXMDBG100::tStatus2& step) {
  int32_t result = lookUpText(code, language, prefix, text, true);
  // Success and failures other than "not found" end here; the engine is asked just for codes the
  // lookup does not know.
  if (result != nQXMSAI100::kStatusStringNotFound) return setCode(step, result, 82);
  char answer[kTextCapacity] = "";
  ViStatus engine = Ivi_GetErrorMessageLocalized(code, ivilanguageOfIndex(language), sizeof answer, answer);
  if (engine < 0) return setCode(step, engine, 85);
  // Forcing the last byte to null keeps the reads below inside the array even if the answer fills
  // it.
  answer[sizeof answer - 1] = '\0';
  // An empty answer is replaced by the text of the not-found code. The clear matters because the
  // first lookup may have left text behind, and a failed second lookup would not overwrite it.
  if (answer[0] == '\0') {
    text.clear();
    setCode(step, lookUpText(nQXMSAI100::kStatusStringNotFound, language, prefix, text, false), 89);
    return setCode(step, engine, 90);
  }
  qxstd::string narrow;
  if (!narrow.assign(answer)) return setCode(step, qxrt::kStatus2MemoryFull, 93);
  withFixedStatus([&](tFixedStatus& fixed) { nString::localeToWideChecked(narrow, text, 0, fixed); }, step);
}

}  // namespace

// Returns the code of this description alone, while the caller's status gets it merged in. A
// status that is fatal on entry is returned at once, with the text untouched.
int32_t describeStatusCode(int32_t code, int32_t language, const char* prefix, qxstd::wstring& text,
                           nQXMDBG100::tStatus2& status) noexcept {
  if (status.isFatal()) return status.code;
  if (prefix == nullptr) prefix = "";
  text.clear();
  int32_t internal = unrebaseStatusCode(code);
  nQXMDBG100::tStatus2 step;
  switch (classifyStatusCode(internal)) {
    case kStatusKindIvi:
      describeIviCode(internal, language, prefix, text, step);
      break;
    case kKindFramework:
      describeFrameworkCode(internal, language, prefix, text, step);
      break;
    case kKindDaq:
      describeDaqCode(internal, text, step);
      break;
    default:
      setCode(step, lookUpText(internal, language, prefix, text, false), 117);
      break;
  }
  // The result of this second lookup is not recorded: if it fails too, the text stays empty and
  // the step keeps the first failure.
  if (step.isFatal() && step.code != kFileNotOpened) {
    text.clear();
    lookUpText(step.code, language, prefix, text, false);
  }
  status.merge(step);
  return step.code;
}

// Returns the status code when the text and its terminator fit, otherwise the size needed, so a
// null buffer asks for the size. With 10 characters and a size of 8, 7 are copied, buffer[7] is
// null and 11 is returned.
int32_t formatErrorMessage(ViSession session, int32_t code, int32_t language, const char* prefix, int32_t size,
                           char* buffer) noexcept {
  // Declared outside the block because prefix may point into it until describeStatusCode has run.
  qxstd::string sessionPrefix;
  if (session != 0) {
    getSessionLanguage(session, language);
    if (getSpecificDriverPrefix(session, sessionPrefix) >= 0 && !sessionPrefix.failed()) {
      prefix = sessionPrefix.c_str();
    }
  }
  nQXMDBG100::tStatus2 status;
  qxstd::wstring wide;
  describeStatusCode(code, language, prefix, wide, status);
  // The description of a failure is text too: it is converted with a status
  // of its own, so a failed description still reaches the caller.
  nQXMDBG100::tStatus2 conversion;
  qxstd::string narrow;
  withFixedStatus([&](tFixedStatus& fixed) { nString::wideToNarrowOrUtf8(wide, narrow, 0, fixed); }, conversion);
  status.merge(conversion);
  // Keeps the size plus terminator within int32_t: the longest text let through needs exactly
  // INT32_MAX.
  if (narrow.size() >= static_cast<size_t>(INT32_MAX)) return kMessageTooLong;
  auto needed = static_cast<int32_t>(narrow.size() + 1);
  if (buffer != nullptr && size > 0) {
    size_t copied = narrow.size() < static_cast<size_t>(size - 1) ? narrow.size() : static_cast<size_t>(size - 1);
    std::memcpy(buffer, narrow.c_str(), copied);
    buffer[copied] = '\0';
    buffer[size - 1] = '\0';
    if (size >= needed) return status.code;
  }
  return needed;
}

qxstd::wstring wideStringConstruct(const wchar_t* text) noexcept {
  qxstd::wstring out;
  out.assign(text);
  return out;
}
