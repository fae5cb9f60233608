/*
 * Cuts option text into trimmed tokens and converts such text to Booleans and integers, reporting
 * text it cannot use as a bad option value in the caller's status. A status that already holds an
 * error makes nextToken and the converters return false at once, so a chain of calls keeps its
 * first failure. The narrow converters rest on the wide ones: toUInt32 and toInt64 parse their
 * digits with toUInt64, and toInt32 goes through toInt64. A converter writes its output only on
 * success.
 */
#include "qxslid/parserStringUtils.h"

#include <cstring>

#include "qxerr/Status.h"
#include "qxerr/translatorBlock.h"
#include "qxneutral/asciiCase.h"
#include "qxrt/component.h"

namespace qxslid {

namespace {

constexpr char kFile[] = "parserStringUtils";
constexpr char kTranslator[] = "mxlator_qxDMM";
constexpr char kBadOptionConstant[] = "ivierrors::ERR_BAD_OPTION_VALUE";

// Source lines of the failures.
enum tLine : uint32_t {
  kLineEmptyToken = 64,
  kLineNotBoolean = 96,
  kLineNotDigits = 118,
  kLineBeyond64Bits = 124,
  kLineBeyond32Bits = 137,
  kLineNoMagnitude = 152,
  kLineBeyondInt64 = 161,
  kLineBeyondInt32 = 175,
};

bool isTrimmed(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

void setBadOptionValue(qxerr::Status& status, const char* file, uint32_t line, const char* elaboration,
                       const char* usage, const char* value) noexcept {
  // When the status does not take the error, nothing is attached, so the details of another error
  // are not mixed with these.
  if (!status.setError(kBadOptionValue, tApalSourceLocation{file, line, qxrt::kComponent, kBadOptionConstant},
                       nullptr))
    return;
  tElaborationWriter writer;
  attachTranslatorInfo(writer, kTranslator, status);
  if (elaboration != nullptr) writer.addUsageElaboration(elaboration);
  if (usage != nullptr) addUsageItem(writer, usage, value != nullptr ? value : "");
}

// Moves only the two pointers, not the text; a view of nothing but blanks ends up empty, with
// begin equal to end.
void trimView(const char*& begin, const char*& end) noexcept {
  while (begin != end && isTrimmed(*begin)) ++begin;
  while (end != begin && isTrimmed(*(end - 1))) --end;
}

bool assignTrimmed(const char* begin, const char* end, qxhtl::String& out, qxerr::Status& status) noexcept {
  trimView(begin, end);
  return out.assign(begin, end, status);
}

// The result counts from `begin`, not from `from`, and a `from` too close to the end for the
// needle gives kNotFound.
size_t findCaseless(const char* begin, const char* end, const char* needle, size_t from) noexcept {
  size_t length = end - begin;
  size_t needleLength = std::strlen(needle);
  if (needleLength > length) return kNotFound;
  for (size_t i = from; i + needleLength <= length; ++i) {
    if (qxneutral::equalsAsciiCaseless(begin + i, needle, needleLength)) return i;
  }
  return kNotFound;
}

bool equalsCaseless(const char* a, const char* b) noexcept { return qxneutral::equalsAsciiCaseless(a, b); }

// False means either the end of the text or a failure, and only the status tells them apart. With
// ',' the text "a, b," gives "a" and "b" and then ends without an error, while "a,,b" fails at its
// second token.
bool nextToken(const qxhtl::String& text, size_t& position, char delimiter, qxhtl::String& token,
               qxerr::Status& status) noexcept {
  if (status.isError() || position >= text.size()) return false;
  const char* begin = text.c_str() + position;
  const char* stop = text.c_str() + text.size();
  const char* end = static_cast<const char*>(std::memchr(begin, delimiter, stop - begin));
  // The position moves past the delimiter before the token is checked, so it has advanced even
  // when the token is refused.
  position = end != nullptr ? static_cast<size_t>(end - text.c_str()) + 1 : text.size();
  if (end == nullptr) end = stop;
  if (!assignTrimmed(begin, end, token, status)) return false;
  if (token.empty()) {
    setBadOptionValue(status, kFile, kLineEmptyToken, nullptr, nullptr, nullptr);
    return false;
  }
  return true;
}

// The spellings are matched with their case, so "True" is refused.
bool toBool(const char* value, bool& out, qxerr::Status& status) noexcept {
  if (status.isError()) return false;
  if (std::strcmp(value, "1") == 0 || std::strcmp(value, "VI_TRUE") == 0 || std::strcmp(value, "true") == 0) {
    out = true;
    return true;
  }
  if (std::strcmp(value, "0") == 0 || std::strcmp(value, "VI_FALSE") == 0 || std::strcmp(value, "false") == 0) {
    out = false;
    return true;
  }
  setBadOptionValue(status, kFile, kLineNotBoolean, nullptr, nullptr, nullptr);
  return false;
}

bool toUInt64(const char* value, uint64_t& out, qxerr::Status& status) noexcept {
  if (status.isError()) return false;
  // Empty text must be caught here: the loop below would not run and would leave 0 as a valid
  // result.
  if (*value == '\0' || *value == '-') {
    setBadOptionValue(status, kFile, kLineNotDigits, nullptr, nullptr, nullptr);
    return false;
  }
  uint64_t result = 0;
  for (const char* c = value; *c != '\0'; ++c) {
    if (*c < '0' || *c > '9') {
      setBadOptionValue(status, kFile, kLineNotDigits, nullptr, nullptr, nullptr);
      return false;
    }
    uint64_t digit = static_cast<uint64_t>(*c - '0');
    // A value beyond 64 bits would wrap to a small one.
    if (result > (UINT64_MAX - digit) / 10) {
      setBadOptionValue(status, kFile, kLineBeyond64Bits, nullptr, nullptr, nullptr);
      return false;
    }
    result = result * 10 + digit;
  }
  out = result;
  return true;
}

bool toUInt32(const char* value, uint32_t& out, qxerr::Status& status) noexcept {
  uint64_t wide = 0;
  if (!toUInt64(value, wide, status)) return false;
  if (wide > UINT32_MAX) {
    setBadOptionValue(status, kFile, kLineBeyond32Bits, nullptr, nullptr, nullptr);
    return false;
  }
  out = static_cast<uint32_t>(wide);
  return true;
}

bool toInt64(const char* value, int64_t& out, qxerr::Status& status) noexcept {
  if (status.isError()) return false;
  bool negative = *value == '-';
  if (*value == '\0' || (negative && value[1] == '\0')) {
    setBadOptionValue(status, kFile, kLineNoMagnitude, nullptr, nullptr, nullptr);
    return false;
  }
  uint64_t magnitude = 0;
  // Only one sign is skipped, so "--5" reaches toUInt64 as "-5" and is refused there.
  if (!toUInt64(negative ? value + 1 : value, magnitude, status)) return false;
  // Keeps the magnitude at or below 2^63 - 1, so neither the cast nor the negation can overflow.
  if (magnitude >= (uint64_t{1} << 63)) {
    setBadOptionValue(status, kFile, kLineBeyondInt64, nullptr, nullptr, nullptr);
    return false;
  }
  out = negative ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude);
  return true;
}

bool toInt32(const char* value, int32_t& out, qxerr::Status& status) noexcept {
  int64_t wide = 0;
  if (!toInt64(value, wide, status)) return false;
  // 2147483648 passes toInt64 and is stopped here, before the cast could change its value.
  if (wide < INT32_MIN || wide > INT32_MAX) {
    setBadOptionValue(status, kFile, kLineBeyondInt32, nullptr, nullptr, nullptr);
    return false;
  }
  out = static_cast<int32_t>(wide);
  return true;
}

}  // namespace qxslid
