#include "textArguments.h"

#include <langinfo.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "driverCommon/qxdmmCodes.h"
#include "qxerr/tFixedStatus.h"
#include "qxrt/codes.h"
#include "qxrt/nString.h"
#include "qxsidl/sessionCreation.h"
#include "statusMapping.h"

namespace qxdmmPAL {

namespace {

// What a refusal of a text says it is.
constexpr char kResourceName[] = "resource name";
constexpr char kOptionString[] = "option string";

// The character set the calling thread's locale (its own, else the
// process's) reads text in.
const char* localeCharacterSet() noexcept {
  const char* codeset = nl_langinfo(CODESET);
  return codeset != nullptr ? codeset : "";
}

bool localeIsUtf8() noexcept { return std::strcmp(localeCharacterSet(), "UTF-8") == 0; }

// Refuses a text the locale cannot read, saying what is wrong with it: under
// a UTF-8 locale that it is not well-formed UTF-8; under another, that its
// characters are not the locale's, and, for a text that is well-formed
// UTF-8, that a UTF-8 locale would read it.
ViStatus refuseUnreadableText(ViSession session, const char* what, const char* text, tParameter parameter) noexcept {
  char words[320];
  if (localeIsUtf8()) {
    std::snprintf(words, sizeof words, "The %s is not well-formed UTF-8.", what);
  } else if (isWellFormedUtf8(text)) {
    std::snprintf(words, sizeof words,
                  "The %s holds characters the locale's character set (%s) cannot represent. It is UTF-8: run the "
                  "program under a UTF-8 locale, for example C.UTF-8.",
                  what, localeCharacterSet());
  } else {
    std::snprintf(words, sizeof words,
                  "The %s holds bytes that are neither characters of the locale's character set (%s) nor "
                  "well-formed UTF-8.",
                  what, localeCharacterSet());
  }
  return recordParameterRefusal(session, kInvalidValue, parameter, words);
}

// 0 when the locale reads `text`; else its refusal, or the status of a
// conversion that failed otherwise, mapped and recorded. Counts without a
// copy, so it allocates nothing.
ViStatus checkReadable(ViSession session, const char* what, const char* text, tParameter parameter) noexcept {
  tFixedStatus fixed = tFixedStatus::make();
  nString::localeToWideBuffer(text, std::strlen(text), nullptr, 0, fixed, nString::kCounted);
  if (!fixed.isError()) return VI_SUCCESS;
  if (fixed.code == qxrt::kTextNotConvertible) return refuseUnreadableText(session, what, text, parameter);
  ViStatus status = static_cast<ViStatus>(fixed.code);
  setIviErrorFromStatus(session, status);
  return status;
}

}  // namespace

bool isWellFormedUtf8(const char* text) noexcept {
  const auto* byte = reinterpret_cast<const unsigned char*>(text);
  while (*byte != 0) {
    const unsigned char lead = *byte++;
    if (lead < 0x80) continue;
    size_t more = 0;
    uint32_t point = 0;
    uint32_t lowest = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
      more = 1;
      point = lead & 0x1Fu;
      lowest = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      more = 2;
      point = lead & 0x0Fu;
      lowest = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      more = 3;
      point = lead & 0x07u;
      lowest = 0x10000;
    } else {
      return false;
    }
    for (size_t i = 0; i < more; ++i) {
      if ((*byte & 0xC0u) != 0x80u) return false;
      point = (point << 6) | (*byte++ & 0x3Fu);
    }
    if (point < lowest || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) return false;
  }
  return true;
}

ViStatus checkResourceName(ViSession session, ViConstString name, tParameter parameter) noexcept {
  if (name == nullptr) {
    return recordParameterRefusal(session, kNullPointer, parameter, "Null address for Resource Name");
  }
  if (strnlen(name, kLongestResourceName + 1) > kLongestResourceName) {
    char words[96];
    std::snprintf(words, sizeof words, "The %s is longer than %zu characters.", kResourceName, kLongestResourceName);
    return recordParameterRefusal(session, kInvalidValue, parameter, words);
  }
  return checkReadable(session, kResourceName, name, parameter);
}

ViStatus resourceNameToUtf8(ViSession session, ViConstString name, tParameter parameter, qxstd::string& utf8) noexcept {
  qxstd::string narrow;
  tFixedStatus fixed = tFixedStatus::make();
  if (narrow.assign(name) && nString::localeToUtf8(narrow, utf8, fixed) && !utf8.failed()) return VI_SUCCESS;
  if (fixed.code == qxrt::kTextNotConvertible) return refuseUnreadableText(session, kResourceName, name, parameter);
  ViStatus status = fixed.isError() ? static_cast<ViStatus>(fixed.code) : kStatus2MemoryFull;
  setIviErrorFromStatus(session, status);
  return status;
}

ViStatus checkOptionString(ViSession session, ViConstString options, tParameter parameter) noexcept {
  if (options == nullptr) {
    return recordParameterRefusal(session, kNullPointer, parameter, "Null address for Option String");
  }
  size_t length = 0;
  ViStatus status = qxsidl::optionsLength(options, length);
  if (status < 0) {
    setIviErrorFromStatus(session, status);
    return status;
  }
  if (length > qxsidl::kLongestResolvedText) {
    char words[128];
    std::snprintf(words, sizeof words, "The %s is longer than %zu characters, its Language item not counted.",
                  kOptionString, qxsidl::kLongestResolvedText);
    return recordParameterRefusal(session, kInvalidValue, parameter, words);
  }
  return checkReadable(session, kOptionString, options, parameter);
}

}  // namespace qxdmmPAL
