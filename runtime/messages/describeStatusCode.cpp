#include "qxmsg/describeStatusCode.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cwchar>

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

namespace {

constexpr char kUnit[] = "qxSMID";
constexpr int32_t kKindFramework = 1;
constexpr int32_t kKindDaq = 4;
// A file that cannot be opened: never described in place of the text.
constexpr int32_t kFileNotOpened = -50204;
// Printed descriptions and engine texts fill at most 1024 characters.
constexpr size_t kTextCapacity = 1024;

void record(nQXMDBG100::tStatus2& status, int32_t code, int32_t line) {
  status.setCode(code, qxrt::kComponent, kUnit, line);
}

// The lookup's text replaces `text` unless the lookup failed and the caller
// does not take text on failure.
int32_t lookUpText(int32_t code, int32_t language, const char* prefix, qxstd::wstring& text, bool takeTextOnError) {
  qxstd::wstring found;
  int32_t result = lookupStatusString(code, language, prefix, found, false);
  if (result < 0 && !takeTextOnError) return result;
  text.swap(found);
  return result;
}

// One integer conversion of a message text, checked field by field: flags,
// width, length modifier and one of d, i, u, x.
struct tIntegerConversion {
  size_t begin = 0;
  size_t end = 0;
  char spec[16] = "";  // the conversion rebuilt for the narrow printer, without its width
  unsigned width = 0;
  bool isSigned = false;
  int lengthBits = 32;  // 8 (hh), 16 (h) or 32
};

bool parseConversion(const wchar_t* text, size_t at, tIntegerConversion& conversion) {
  size_t i = at + 1;
  size_t n = 0;
  conversion.spec[n++] = '%';
  char flags[8];
  size_t flagCount = 0;
  while (text[i] != L'\0' && std::wcschr(L"-+ #0", text[i]) != nullptr) {
    if (flagCount == sizeof flags) return false;
    flags[flagCount++] = static_cast<char>(text[i++]);
  }
  while (text[i] >= L'0' && text[i] <= L'9') {
    conversion.width = conversion.width * 10 + static_cast<unsigned>(text[i++] - L'0');
    if (conversion.width > kTextCapacity) conversion.width = kTextCapacity;
  }
  if (text[i] == L'h') {
    conversion.lengthBits = text[i + 1] == L'h' ? 8 : 16;
    i += conversion.lengthBits == 8 ? 2 : 1;
  } else if (text[i] == L'l') {
    i += text[i + 1] == L'l' ? 2 : 1;
  } else if (text[i] == L'j' || text[i] == L'z' || text[i] == L't') {
    ++i;
  }
  wchar_t type = text[i];
  if (type != L'd' && type != L'i' && type != L'u' && type != L'x') return false;
  conversion.isSigned = type == L'd' || type == L'i';
  // '#' means something to the printer only with x.
  for (size_t k = 0; k < flagCount; ++k) {
    if (flags[k] != '#' || type == L'x') conversion.spec[n++] = flags[k];
  }
  conversion.spec[n++] = '*';
  conversion.spec[n++] = 'l';
  conversion.spec[n++] = 'l';
  conversion.spec[n++] = static_cast<char>(type);
  conversion.spec[n] = '\0';
  conversion.begin = at;
  conversion.end = i + 1;
  return true;
}

// True when the text holds exactly one integer conversion besides "%%".
bool findSingleConversion(const qxstd::wstring& format, tIntegerConversion& found) {
  const wchar_t* text = format.c_str();
  int conversions = 0;
  for (size_t i = 0; i < format.size(); ++i) {
    if (text[i] != L'%') continue;
    if (text[i + 1] == L'%') {
      ++i;
      continue;
    }
    if (++conversions > 1 || !parseConversion(text, i, found)) return false;
    i = found.end - 1;
  }
  return conversions == 1;
}

bool appendUnescaped(const wchar_t* first, const wchar_t* last, qxstd::wstring& out) {
  for (; first != last; ++first) {
    if (*first == L'%' && first + 1 != last && first[1] == L'%') ++first;
    if (!out.push_back(*first)) return false;
  }
  return true;
}

bool appendNarrow(const char* text, qxstd::wstring& out) {
  for (; *text != '\0'; ++text) {
    if (!out.push_back(static_cast<wchar_t>(*text))) return false;
  }
  return true;
}

// A message text is never handed to a printer as a format: a text with one
// integer conversion gets the code printed in its place, any other text is
// kept as it is with the code appended.
bool printCode(const qxstd::wstring& format, int32_t code, qxstd::wstring& out) {
  out.clear();
  tIntegerConversion conversion;
  char number[kTextCapacity + 32];
  if (!findSingleConversion(format, conversion)) {
    std::snprintf(number, sizeof number, "%d", code);
    if (!out.append(format.c_str(), format.size())) return false;
    if (!format.empty() && !out.push_back(L' ')) return false;
    return appendNarrow(number, out);
  }
  long long value = 0;
  auto bits = static_cast<uint32_t>(code);
  if (conversion.lengthBits == 8) {
    value = conversion.isSigned ? static_cast<int8_t>(bits) : static_cast<uint8_t>(bits);
  } else if (conversion.lengthBits == 16) {
    value = conversion.isSigned ? static_cast<int16_t>(bits) : static_cast<uint16_t>(bits);
  } else {
    value = conversion.isSigned ? static_cast<long long>(code) : static_cast<long long>(bits);
  }
  std::snprintf(number, sizeof number, conversion.spec, static_cast<int>(conversion.width), value);
  const wchar_t* text = format.c_str();
  return appendUnescaped(text, text + conversion.begin, out) && appendNarrow(number, out) &&
         appendUnescaped(text + conversion.end, text + format.size(), out);
}

void limitLength(qxstd::wstring& text) {
  if (text.size() >= kTextCapacity) text.resize(kTextCapacity - 1);
}

void describeFrameworkCode(int32_t code, int32_t language, const char* prefix, qxstd::wstring& text,
                           nQXMDBG100::tStatus2& step) {
  qxstd::wstring format;
  int32_t result = lookUpText(kFrameworkCodeMessage, language, prefix, format, true);
  if (result < 0) return record(step, result, __LINE__);
  if (!printCode(format, code, text)) return record(step, qxrt::kStatus2MemoryFull, __LINE__);
  limitLength(text);
  record(step, result, __LINE__);
}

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
  std::snprintf(header, sizeof header, "QXDAQ Error %ld occurred:\n", static_cast<long>(code));
  qxstd::string narrow;
  if (!narrow.assign(header) || !narrow.append(daqDescription(code))) {
    return record(step, qxrt::kStatus2MemoryFull, __LINE__);
  }
  withFixedStatus([&](tFixedStatus& fixed) { nString::localeToWideChecked(narrow, text, 0, fixed); }, step);
}

void describeIviCode(int32_t code, int32_t language, const char* prefix, qxstd::wstring& text,
                     nQXMDBG100::tStatus2& step) {
  int32_t result = lookUpText(code, language, prefix, text, true);
  if (result != nQXMSAI100::kStatusStringNotFound) return record(step, result, __LINE__);
  char answer[kTextCapacity] = "";
  ViStatus engine = Ivi_GetErrorMessageLocalized(code, ivilanguageOfIndex(language), sizeof answer, answer);
  if (engine < 0) return record(step, engine, __LINE__);
  answer[sizeof answer - 1] = '\0';
  if (answer[0] == '\0') {
    text.clear();
    record(step, lookUpText(nQXMSAI100::kStatusStringNotFound, language, prefix, text, false), __LINE__);
    return record(step, engine, __LINE__);
  }
  qxstd::string narrow;
  if (!narrow.assign(answer)) return record(step, qxrt::kStatus2MemoryFull, __LINE__);
  withFixedStatus([&](tFixedStatus& fixed) { nString::localeToWideChecked(narrow, text, 0, fixed); }, step);
}

}  // namespace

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
      record(step, lookUpText(internal, language, prefix, text, false), __LINE__);
      break;
  }
  if (step.isFatal() && step.code != kFileNotOpened) {
    text.clear();
    lookUpText(step.code, language, prefix, text, false);
  }
  status.merge(step);
  return step.code;
}

int32_t formatErrorMessage(ViSession session, int32_t code, int32_t language, const char* prefix, int32_t size,
                           char* buffer) noexcept {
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
  withFixedStatus([&](tFixedStatus& fixed) { nString::wideToNarrowChecked(wide, narrow, 0, fixed); }, conversion);
  status.merge(conversion);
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
