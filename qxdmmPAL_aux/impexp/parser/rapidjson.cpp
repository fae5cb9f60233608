#include "impexp/parser/rapidjson.h"

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <locale.h>
#include <string>

#include "impexp/importexport/errors.h"

namespace impexp {

namespace {
constexpr char kJsonUnit[] = "impexp/parser/rapidjson";

// The C locale for strtod_l, so a host's decimal comma never matters.
locale_t cLocale() {
  static locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return locale;
}

bool isIntegerText(const char* text, std::size_t length) {
  for (std::size_t i = 0; i < length; ++i) {
    if (text[i] == '.' || text[i] == 'e' || text[i] == 'E') return false;
  }
  return true;
}

bool toDouble(const char* text, std::size_t length, double& value) {
  std::from_chars_result result = std::from_chars(text, text + length, value);
  if (result.ec == std::errc() && result.ptr == text + length) return true;
  if (result.ec != std::errc::result_out_of_range) return false;
  // Out of range: an underflow rounds towards zero; an overflow is refused,
  // as the default parse refuses too large numbers.
  locale_t locale = cLocale();
  if (locale == static_cast<locale_t>(nullptr)) return false;
  std::string copy(text, length);
  value = strtod_l(copy.c_str(), nullptr, locale);
  return std::isfinite(value);
}

// Forwards the reader's events to a document, turning the raw number texts
// into the events the default parse would have sent.
class ExactNumberHandler {
 public:
  explicit ExactNumberHandler(rapidjson::Document& document) : _document(document) {}

  bool Null() { return _document.Null(); }
  bool Bool(bool b) { return _document.Bool(b); }
  bool Int(int i) { return _document.Int(i); }
  bool Uint(unsigned i) { return _document.Uint(i); }
  bool Int64(int64_t i) { return _document.Int64(i); }
  bool Uint64(uint64_t i) { return _document.Uint64(i); }
  bool Double(double d) { return _document.Double(d); }
  bool String(const char* s, rapidjson::SizeType length, bool copy) { return _document.String(s, length, copy); }
  bool StartObject() { return _document.StartObject(); }
  bool Key(const char* s, rapidjson::SizeType length, bool copy) { return _document.Key(s, length, copy); }
  bool EndObject(rapidjson::SizeType count) { return _document.EndObject(count); }
  bool StartArray() { return _document.StartArray(); }
  bool EndArray(rapidjson::SizeType count) { return _document.EndArray(count); }

  bool RawNumber(const char* text, rapidjson::SizeType length, bool) {
    if (isIntegerText(text, length)) {
      bool minus = length > 0 && text[0] == '-';
      uint64_t magnitude = 0;
      const char* digits = text + (minus ? 1 : 0);
      std::from_chars_result result = std::from_chars(digits, text + length, magnitude);
      if (result.ec == std::errc() && result.ptr == text + length) {
        if (!minus) {
          if (magnitude <= UINT32_MAX) return _document.Uint(static_cast<unsigned>(magnitude));
          return _document.Uint64(magnitude);
        }
        if (magnitude <= 2147483648u) return _document.Int(static_cast<int>(-static_cast<int64_t>(magnitude)));
        if (magnitude <= 9223372036854775808u) {
          return _document.Int64(static_cast<int64_t>(0u - magnitude));
        }
      }
      // Beyond 64 bits: a real, as in the default parse.
    }
    double value = 0.0;
    if (!toDouble(text, length, value)) return false;
    return _document.Double(value);
  }

 private:
  rapidjson::Document& _document;
};

}  // namespace

void rapidjsonAssertFailed(const char* condition) {
  raise(kErrInternalSoftware, {kJsonUnit, __LINE__},
        [&](tElaborationWriter& items) { addCommentItem(items, condition); });
}

std::size_t documentDepth(const char* text, std::size_t limit) {
  std::size_t depth = 0;
  std::size_t deepest = 0;
  bool inString = false;
  for (const char* p = text; *p != '\0'; ++p) {
    char c = *p;
    if (inString) {
      if (c == '\\') {
        if (p[1] == '\0') break;
        ++p;
      } else if (c == '"') {
        inString = false;
      }
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > deepest) {
        deepest = depth;
        if (deepest > limit) break;
      }
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return deepest;
}

bool parseExactly(const char* text, rapidjson::Document& document) {
  rapidjson::StringStream stream(text);
  bool parsed = false;
  auto generate = [&](rapidjson::Document& target) {
    ExactNumberHandler handler(target);
    rapidjson::Reader reader;
    parsed = !reader.Parse<rapidjson::kParseNumbersAsStringsFlag>(stream, handler).IsError();
    return parsed;
  };
  document.Populate(generate);
  return parsed;
}

}  // namespace impexp
