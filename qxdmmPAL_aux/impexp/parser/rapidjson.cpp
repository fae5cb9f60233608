#include "impexp/parser/rapidjson.h"

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <locale.h>
#include <string>

#include "impexp/importexport/errors.h"
#include "qxneutral/cLocale.h"

namespace impexp {

namespace {
constexpr char kJsonUnit[] = "impexp/parser/rapidjson";

// The C locale for strtod_l, so a host's decimal comma never matters.
using qxneutral::cLocale;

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

// Forwards the reader's events to a document, and first to a validator
// while it accepts them, turning the raw number texts into the events the
// default parse would have sent, and refusing too deep nesting.
class ParseHandler {
 public:
  ParseHandler(json::Document& document, json::SchemaValidator* validator)
      : _document(document), _validator(validator) {}

  bool Null() {
    return forward([](auto& h) { return h.Null(); });
  }
  bool Bool(bool b) {
    return forward([b](auto& h) { return h.Bool(b); });
  }
  bool Int(int i) {
    return forward([i](auto& h) { return h.Int(i); });
  }
  bool Uint(unsigned i) {
    return forward([i](auto& h) { return h.Uint(i); });
  }
  bool Int64(int64_t i) {
    return forward([i](auto& h) { return h.Int64(i); });
  }
  bool Uint64(uint64_t i) {
    return forward([i](auto& h) { return h.Uint64(i); });
  }
  bool Double(double d) {
    return forward([d](auto& h) { return h.Double(d); });
  }
  bool String(const char* s, rapidjson::SizeType length, bool copy) {
    return forward([=](auto& h) { return h.String(s, length, copy); });
  }
  bool Key(const char* s, rapidjson::SizeType length, bool copy) {
    return forward([=](auto& h) { return h.Key(s, length, copy); });
  }
  bool StartObject() {
    return enter() && forward([](auto& h) { return h.StartObject(); });
  }
  bool EndObject(rapidjson::SizeType count) {
    --_depth;
    return forward([count](auto& h) { return h.EndObject(count); });
  }
  bool StartArray() {
    return enter() && forward([](auto& h) { return h.StartArray(); });
  }
  bool EndArray(rapidjson::SizeType count) {
    --_depth;
    return forward([count](auto& h) { return h.EndArray(count); });
  }

  bool RawNumber(const char* text, rapidjson::SizeType length, bool) {
    bool minus = length > 0 && text[0] == '-';
    const char* digits = text + (minus ? 1 : 0);
    const char* end = text + length;
    // Up to 19 digits (the common case) fit 64 bits: read in one pass.
    if (end - digits <= kShortIntegerDigits) {
      uint64_t magnitude = 0;
      const char* p = digits;
      for (; p != end && *p >= '0' && *p <= '9'; ++p) magnitude = magnitude * 10 + static_cast<uint64_t>(*p - '0');
      if (p == end && (!minus || magnitude <= kLargestNegativeMagnitude)) return integer(minus, magnitude);
    } else if (isIntegerText(text, length)) {
      uint64_t magnitude = 0;
      std::from_chars_result result = std::from_chars(digits, end, magnitude);
      if (result.ec == std::errc() && result.ptr == end && (!minus || magnitude <= kLargestNegativeMagnitude)) {
        return integer(minus, magnitude);
      }
      // Beyond 64 bits: a real, as in the default parse.
    }
    double value = 0.0;
    if (!toDouble(text, length, value)) return false;
    return Double(value);
  }

  bool tooDeep() const { return _tooDeep; }
  bool refused() const { return _refused; }

 private:
  static constexpr std::ptrdiff_t kShortIntegerDigits = 19;
  static constexpr uint64_t kLargestNegativeMagnitude = 9223372036854775808u;

  // An integer that fits, typed as the default parse types it: the
  // narrowest of unsigned, int, 64-bit unsigned and 64-bit int.
  bool integer(bool minus, uint64_t magnitude) {
    if (!minus) {
      if (magnitude <= UINT32_MAX) return Uint(static_cast<unsigned>(magnitude));
      return Uint64(magnitude);
    }
    if (magnitude <= 2147483648u) return Int(static_cast<int>(-static_cast<int64_t>(magnitude)));
    return Int64(static_cast<int64_t>(0u - magnitude));
  }

  bool enter() {
    if (++_depth <= kMaxDocumentDepth) return true;
    _tooDeep = true;
    return false;
  }

  // After the validator's first refusal the document is no longer built;
  // the reader goes on to find a malformed text.
  template <class Event>
  bool forward(Event event) {
    if (_refused) return true;
    if (_validator != nullptr && !event(*_validator)) {
      _refused = true;
      return true;
    }
    return event(_document);
  }

  json::Document& _document;
  json::SchemaValidator* _validator;
  std::size_t _depth = 0;
  bool _tooDeep = false;
  bool _refused = false;
};

}  // namespace

void rapidjsonAssertFailed(const char* condition) {
  raise(kErrInternalSoftware, {kJsonUnit, 164},
        [&](tElaborationWriter& items) { addCommentItem(items, condition); });
}

namespace {
template <unsigned Flags, class Stream>
ParseOutcome parseStream(Stream& stream, json::Document& document, json::SchemaValidator* validator) {
  ParseHandler handler(document, validator);
  bool parsed = false;
  auto generate = [&](json::Document&) {
    json::Reader reader;
    parsed = !reader.Parse<Flags | rapidjson::kParseNumbersAsStringsFlag>(stream, handler).IsError();
    return parsed && !handler.refused();
  };
  document.Populate(generate);
  if (!parsed || handler.tooDeep()) return ParseOutcome::kMalformed;
  return handler.refused() ? ParseOutcome::kInvalid : ParseOutcome::kParsed;
}
}  // namespace

ParseOutcome parseExactly(const char* text, json::Document& document, json::SchemaValidator* validator) {
  rapidjson::StringStream stream(text);
  return parseStream<rapidjson::kParseDefaultFlags>(stream, document, validator);
}

ParseOutcome parseInPlace(char* text, json::Document& document, json::SchemaValidator* validator) {
  rapidjson::InsituStringStream stream(text);
  return parseStream<rapidjson::kParseInsituFlag>(stream, document, validator);
}

bool parseExactly(const char* text, json::Document& document) {
  return parseExactly(text, document, nullptr) == ParseOutcome::kParsed;
}

}  // namespace impexp
