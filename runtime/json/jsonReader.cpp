// JSON readers over any NUL-terminated text. They never write to the text,
// never read past its NUL, and validate nested containers with an explicit
// stack of bounded depth instead of recursion.

#include <locale.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "qxjson/json.h"
#include "qxneutral/cLocale.h"

namespace {

bool isWhite(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The loop needs no bound because NUL is not white space, so it stops at the end of the text at
// the latest and the caller then sees the NUL.
const char* skipWhite(const char* p) {
  while (isWhite(*p)) ++p;
  return p;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The value 0 to 15, or -1 for any other character including NUL. The negative result lets isHex4
// and the string decoder use it as a digit test too.
int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool isHex4(const char* p) {
  // Stops at the first non-digit, so a NUL ends the check before anything
  // behind it is read.
  for (int i = 0; i < 4; ++i) {
    if (hexDigit(p[i]) < 0) return false;
  }
  return true;
}

// On failure `start` carries the error position instead of a value, and jsonParseAny compares
// these positions to choose which error to report. Returning null lets a parser report and leave
// in one statement.
const char* fail(jsonValueInfo* info, int32_t error, const char* at) {
  *info = jsonValueInfo{kJsonError, at, 0, error, false};
  return nullptr;
}

// `start` and `length` describe the value, while `end` is where reading goes on. The two differ
// for strings, whose closing quote lies between them.
const char* succeed(jsonValueInfo* info, int32_t kind, const char* start, size_t length, const char* end,
                    bool hasFraction = false) {
  *info = jsonValueInfo{kind, start, length, 0, hasFraction};
  return end;
}

// The parsers accept a null info and then report into a scratch one.
struct InfoOrScratch {
  jsonValueInfo scratch;
  jsonValueInfo* info;
  // `info` may point at this object's own `scratch`, so an instance has to stay where it was
  // constructed; a copy would still refer to the first one.
  explicit InfoOrScratch(jsonValueInfo* given) : scratch{}, info(given != nullptr ? given : &scratch) {}
};

// A value that is not a container. When all four parsers fail, the string
// parser's error is the one reported: the object and array parsers would fail
// at the same position, and the string parser wins a tie.
const char* parseScalar(const char* p, jsonValueInfo* info) {
  jsonValueInfo stringInfo;
  if (const char* end = jsonParseString(p, &stringInfo)) {
    *info = stringInfo;
    return end;
  }
  // A failed attempt overwrites `info` as well, which is why the string error is held in a local
  // and put back once the last parser has failed.
  if (const char* end = jsonParseNumber(p, info)) return end;
  if (const char* end = jsonParseBool(p, info)) return end;
  if (const char* end = jsonParseNull(p, info)) return end;
  *info = stringInfo;
  return nullptr;
}

// Kinds of the open containers, one bit per level (1 = object).
class OpenContainers {
 public:
  // Must be checked before push(), which does not test the depth itself and would write behind
  // `bits_` at the limit.
  bool full() const { return depth_ == jsonMaxDepth; }
  bool empty() const { return depth_ == 0; }
  void push(bool isObject) {
    const uint64_t bit = uint64_t{1} << (depth_ % 64);
    if (isObject) {
      bits_[depth_ / 64] |= bit;
    } else {
      // pop() leaves the old bit in place, so an array opened at a level where an object was
      // closed has to clear it. Level 64 (counting from 0) lands in word 1, bit 0.
      bits_[depth_ / 64] &= ~bit;
    }
    ++depth_;
  }
  void pop() { --depth_; }
  // Requires at least one open container, since the top level is `depth_ - 1`.
  bool topIsObject() const { return (bits_[(depth_ - 1) / 64] >> ((depth_ - 1) % 64)) & 1; }

 private:
  uint64_t bits_[(jsonMaxDepth + 63) / 64] = {};
  int depth_ = 0;
};

// Validates the object or array whose opening bracket is at `start`. A failure
// anywhere inside becomes the outermost container's error.
const char* parseContainer(const char* start, jsonValueInfo* info) {
  enum class Step { kOpened, kItem, kAfterValue };
  OpenContainers open;
  open.push(*start == '{');
  const char* p = start + 1;
  Step step = Step::kOpened;
  for (;;) {
    // Read again on each round, because a push or pop in the previous step changes which container
    // is on top and so which closer and error code apply.
    const bool isObject = open.topIsObject();
    const char closer = isObject ? '}' : ']';
    switch (step) {
      case Step::kOpened:
        p = skipWhite(p);
        // Only here may a closer come without a value before it. An empty inner container then
        // counts as a finished value of its parent, hence kAfterValue.
        if (*p == closer) {
          open.pop();
          ++p;
          if (open.empty()) return succeed(info, *start == '{' ? kJsonObject : kJsonArray, start, 0, p);
          step = Step::kAfterValue;
          continue;
        }
        step = Step::kItem;
        continue;

      case Step::kItem: {
        if (isObject) {
          jsonValueInfo name;
          const char* q = jsonParseString(p, &name);
          // The error is passed on with the position the string parser found, so a bad escape
          // inside a name is reported at the escape and not at the start of the name.
          if (q == nullptr) return fail(info, name.error, name.start);
          q = skipWhite(q);
          if (*q != ':') return fail(info, kJsonColonExpected, q);
          p = skipWhite(q + 1);
        }
        if (*p == '{' || *p == '[') {
          // Deeper nesting is refused as a container that is not closed.
          if (open.full()) return fail(info, *p == '{' ? kJsonObjectExpected : kJsonArrayExpected, p);
          open.push(*p == '{');
          ++p;
          step = Step::kOpened;
          continue;
        }
        jsonValueInfo value;
        const char* q = parseScalar(p, &value);
        if (q == nullptr) return fail(info, value.error, value.start);
        p = q;
        step = Step::kAfterValue;
        continue;
      }

      case Step::kAfterValue:
        p = skipWhite(p);
        if (*p == ',') {
          p = skipWhite(p + 1);
          // Either closer counts, so both "[1,]" and "[1,}" give kJsonTrailingComma at the
          // bracket. Without this test the item step would report a missing string instead.
          if (*p == '}' || *p == ']') return fail(info, kJsonTrailingComma, p);
          step = Step::kItem;
          continue;
        }
        if (*p == closer) {
          open.pop();
          ++p;
          if (open.empty()) return succeed(info, *start == '{' ? kJsonObject : kJsonArray, start, 0, p);
          // The step stays kAfterValue: the container just closed is itself a value of the one now
          // on top, which may be followed by a comma or its own closer.
          continue;
        }
        // The end of the text means the open container was not closed, as in "[1". Anything else,
        // such as the 2 in "[1 2]" or the brace in "[1}", is a missing separator.
        if (*p == '\0') return fail(info, isObject ? kJsonObjectExpected : kJsonArrayExpected, p);
        return fail(info, kJsonSeparatorExpected, p);
    }
  }
}

using qxneutral::cLocale;

// The number value at `value` (white space skipped), or false.
bool readNumber(const char* value, jsonValueInfo* info, const char** end) {
  // Lets the getters take the result of jsonFindMember or an array step directly, where null means
  // that nothing was found.
  if (value == nullptr) return false;
  *end = jsonParseNumber(skipWhite(value), info);
  return *end != nullptr;
}

// Scans a number text without fraction or exponent as "%u" (unsigned) or
// "%i" (signed) would, but bounded to the text and refusing results the
// target type cannot hold. "%i" reads a leading 0 as an octal prefix.
bool scanInteger(const char* text, size_t length, bool isSigned, int64_t* result) {
  size_t i = 0;
  const bool negative = i < length && text[i] == '-';
  if (negative) ++i;
  // Signed "010" gives 8 and unsigned "010" gives 10. A plain "0" is read in base 8 as well, with
  // the same result.
  const unsigned base = isSigned && i < length && text[i] == '0' ? 8 : 10;
  // The magnitude is collected without its sign, so the negative limit is one higher:
  // "-2147483648" is accepted while "2147483648" is refused as signed.
  const uint64_t limit = isSigned ? (negative ? uint64_t{1} << 31 : (uint64_t{1} << 31) - 1) : UINT32_MAX;
  uint64_t magnitude = 0;
  bool tooLarge = false;
  const size_t first = i;
  for (; i < length && isDigit(text[i]) && static_cast<unsigned>(text[i] - '0') < base; ++i) {
    magnitude = magnitude * base + static_cast<unsigned>(text[i] - '0');
    if (magnitude > limit) {
      tooLarge = true;
      // The loop continues over the remaining digits. With the value pinned to limit + 1, the next
      // product stays near 43 thousand million, so 64 bits hold it however long the number is.
      magnitude = limit + 1;  // keeps the product far from overflow
    }
  }
  if (i == first || tooLarge) return false;
  // An unsigned "-0" is accepted as 0, but "-1" is refused instead of wrapping to a large value.
  if (!isSigned && negative && magnitude != 0) return false;
  *result = negative ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude);
  return true;
}

// Converts the number as "%lg" would and truncates toward zero.
bool scanTruncatedDouble(const char* text, double* result) {
  // strtod_l takes the locale as an argument, so the decimal point does not depend on the locale
  // the process has set. An empty handle makes the conversion fail before it is used.
  const locale_t c = cLocale();
  if (c == locale_t{}) return false;
  char* end = nullptr;
  const double d = strtod_l(text, &end, c);
  if (end == text) return false;
  *result = std::trunc(d);
  return true;
}

// Shared by the two getters: the converted value when it lies in [low, high].
bool getInteger(const char* value, bool isSigned, double low, double high, int64_t* result, const char** end) {
  jsonValueInfo info;
  const char* after = nullptr;
  if (!readNumber(value, &info, &after)) return false;
  // Plain integers are scanned as integers, where the type's limit is applied inside scanInteger.
  // A fraction or exponent goes through a double, so "1e3" gives 1000 and signed "010.0" gives 10,
  // although "010" gives 8.
  if (!info.hasFraction) {
    if (!scanInteger(info.start, info.length, isSigned, result)) return false;
  } else {
    double d = 0;
    // The range is tested after truncation and before the cast, which would be undefined for a
    // double that int64_t cannot hold. So "4294967295.9" still fits an unsigned target, while
    // "1e300" is refused. The negated form also refuses a NaN.
    if (!scanTruncatedDouble(info.start, &d) || !(d >= low && d <= high)) return false;
    *result = static_cast<int64_t>(d);
  }
  if (end != nullptr) *end = after;
  return true;
}

}  // namespace

// ---- Value parsers -----------------------------------------------------------

const char* jsonParseValue(const char* position, jsonValueInfo* info) {
  // White space is skipped here and not in jsonParseAny, which expects the value to begin exactly
  // at `position`.
  InfoOrScratch out(info);
  if (position == nullptr) return fail(out.info, kJsonNoText, nullptr);
  return jsonParseAny(skipWhite(position), out.info);
}

const char* jsonParseAny(const char* position, jsonValueInfo* info) {
  InfoOrScratch out(info);
  if (position == nullptr) return fail(out.info, kJsonNoText, nullptr);
  const char* end = jsonParseString(position, out.info);
  if (end != nullptr) return end;
  // The string error is the starting candidate. The number attempt that follows reuses `out.info`,
  // so the error has to be copied first.
  jsonValueInfo best = *out.info;
  if ((end = jsonParseNumber(position, out.info)) != nullptr) return end;
  using Parser = const char* (*)(const char*, jsonValueInfo*);
  for (Parser parse : {jsonParseObject, jsonParseArray}) {
    jsonValueInfo attempt;
    if ((end = parse(position, &attempt)) != nullptr) {
      *out.info = attempt;
      return end;
    }
    // The parser that got furthest explains the text best. For "[1,]" the string parser fails at
    // the opening bracket but the array parser at the closing one, so kJsonTrailingComma is
    // reported. The strict comparison keeps the string error on a tie.
    if (attempt.start > best.start) best = attempt;
  }
  if ((end = jsonParseBool(position, out.info)) != nullptr) return end;
  if ((end = jsonParseNull(position, out.info)) != nullptr) return end;
  *out.info = best;
  return nullptr;
}

// On success `start` lies behind the opening quote and `length` counts raw characters with escapes
// still in place. Only the form of an escape is checked here; whether surrogates pair up is
// decided by the decoder.
const char* jsonParseString(const char* position, jsonValueInfo* info) {
  InfoOrScratch out(info);
  if (position == nullptr) return fail(out.info, kJsonNoText, nullptr);
  if (*position != '"') return fail(out.info, kJsonStringExpected, position);
  const char* p = position + 1;
  for (;;) {
    const unsigned char c = static_cast<unsigned char>(*p);
    if (c == '"') break;
    // Tested before the control characters, since NUL is one of them and an unclosed string would
    // otherwise be reported as a bad character.
    if (c == '\0') return fail(out.info, kJsonStringExpected, p);
    if (jsonIsControlChar(c)) return fail(out.info, kJsonBadCharacter, p);
    if (c != '\\') {
      ++p;
      continue;
    }
    const char e = p[1];
    if (e == 'u') {
      if (!isHex4(p + 2)) return fail(out.info, kJsonBadCharacter, p);
      p += 6;
    } else if (e != '\0' && std::strchr("\"/\\bfnrt", e) != nullptr) {
      p += 2;
    } else {
      return fail(out.info, kJsonBadCharacter, p);
    }
  }
  return succeed(out.info, kJsonString, position + 1, static_cast<size_t>(p - (position + 1)), p + 1);
}

// Fails without an error position of its own: kind 0, error 0.
const char* jsonParseNumber(const char* position, jsonValueInfo* info) {
  InfoOrScratch out(info);
  if (position == nullptr) return fail(out.info, kJsonNoText, nullptr);
  const char* p = position;
  if (*p != '-' && !isDigit(*p)) return fail(out.info, 0, position);
  ++p;
  while (isDigit(*p)) ++p;
  // Set by a decimal point or an exponent, so "1e3" has it too. getInteger uses it to choose
  // between integer and double conversion.
  bool hasFraction = false;
  if (*p == '.') {
    hasFraction = true;
    ++p;
    while (isDigit(*p)) ++p;
  }
  if (*p == 'e' || *p == 'E') {
    hasFraction = true;
    ++p;
    if (*p != '+' && *p != '-' && !isDigit(*p)) return fail(out.info, 0, position);
    ++p;
    while (isDigit(*p)) ++p;
  }
  return succeed(out.info, kJsonNumber, position, static_cast<size_t>(p - position), p, hasFraction);
}

const char* jsonParseObject(const char* position, jsonValueInfo* info) {
  InfoOrScratch out(info);
  if (position == nullptr) return fail(out.info, kJsonNoText, nullptr);
  if (*position != '{') return fail(out.info, kJsonObjectExpected, position);
  return parseContainer(position, out.info);
}

const char* jsonParseArray(const char* position, jsonValueInfo* info) {
  InfoOrScratch out(info);
  if (position == nullptr) return fail(out.info, kJsonNoText, nullptr);
  if (*position != '[') return fail(out.info, kJsonArrayExpected, position);
  return parseContainer(position, out.info);
}

// The truth value travels in `start`, as 1 or 0.
const char* jsonParseBool(const char* position, jsonValueInfo* info) {
  InfoOrScratch out(info);
  if (position == nullptr) return fail(out.info, kJsonNoText, nullptr);
  // strncmp stops at the first difference, so a shorter text is not read beyond its NUL. What
  // follows the word is left to the caller: "[truex]" fails in parseContainer with
  // kJsonSeparatorExpected.
  if (std::strncmp(position, "true", 4) == 0) {
    return succeed(out.info, kJsonBool, reinterpret_cast<const char*>(uintptr_t{1}), 0, position + 4);
  }
  if (std::strncmp(position, "false", 5) == 0) {
    return succeed(out.info, kJsonBool, reinterpret_cast<const char*>(uintptr_t{0}), 0, position + 5);
  }
  return fail(out.info, 0, position);
}

const char* jsonParseNull(const char* position, jsonValueInfo* info) {
  InfoOrScratch out(info);
  if (position == nullptr) return fail(out.info, kJsonNoText, nullptr);
  if (std::strncmp(position, "null", 4) != 0) return fail(out.info, 0, position);
  return succeed(out.info, kJsonNull, position, 0, position + 4);
}

// ---- Navigation -----------------------------------------------------------------

const char* jsonSkipContainer(const char* position) {
  // Unlike the other navigation functions, this one does not skip leading white space; `position`
  // must be the bracket itself.
  if (position == nullptr || (*position != '{' && *position != '[')) return nullptr;
  jsonValueInfo info;
  const char* end = parseContainer(position, &info);
  // Points at the closing bracket and not behind it. jsonMakeRoom takes such a position to append
  // a last member to the container.
  return end != nullptr ? end - 1 : nullptr;
}

// Walks the members in order and stops at the first match, so with duplicate names the first wins
// and the text behind it is not checked. Malformed text before a match gives null, the same as a
// missing name.
const char* jsonFindMember(const char* position, const char* name) {
  if (position == nullptr || name == nullptr) return nullptr;
  const char* p = skipWhite(position);
  if (*p != '{') return nullptr;
  p = skipWhite(p + 1);
  if (*p == '}') return nullptr;
  for (;;) {
    jsonValueInfo key;
    const char* q = jsonParseString(p, &key);
    if (q == nullptr) return nullptr;
    q = skipWhite(q);
    if (*q != ':') return nullptr;
    const char* value = skipWhite(q + 1);
    if (jsonStringEquals(name, key.start, key.length)) return value;
    jsonValueInfo skipped;
    // The value has to be parsed in full to find where it ends, because a nested container may
    // hold commas and names of its own.
    q = jsonParseAny(value, &skipped);
    if (q == nullptr) return nullptr;
    q = skipWhite(q);
    if (*q != ',') return nullptr;
    p = skipWhite(q + 1);
  }
}

const char* jsonFirstArrayElement(const char* position) {
  if (position == nullptr) return nullptr;
  const char* p = skipWhite(position);
  if (*p != '[') return nullptr;
  p = skipWhite(p + 1);
  return *p == ']' || *p == '\0' ? nullptr : p;
}

// Expects the position just behind the previous element, which is what the getters store in `end`.
// In "[1,2]" reading 1 leaves the comma as the position, and this returns the 2. After the last
// element it meets the bracket and returns null.
const char* jsonNextArrayElement(const char* position) {
  if (position == nullptr) return nullptr;
  const char* p = skipWhite(position);
  if (*p != ',') return nullptr;
  p = skipWhite(p + 1);
  return *p == ']' || *p == '\0' ? nullptr : p;
}

// ---- Getters ----------------------------------------------------------------------

const char* jsonGetString(const char* value, const char* defaultText, size_t* length, const char** end) {
  // The result points into the JSON text, is still escaped and is not terminated at `length`;
  // jsonUnescape decodes it. On failure the default text and its own length are returned, and a
  // null `end` tells that case from a real value.
  jsonValueInfo info;
  const char* after = value != nullptr ? jsonParseString(skipWhite(value), &info) : nullptr;
  if (after == nullptr) {
    if (length != nullptr) *length = defaultText != nullptr ? std::strlen(defaultText) : 0;
    if (end != nullptr) *end = nullptr;
    return defaultText;
  }
  if (length != nullptr) *length = info.length;
  if (end != nullptr) *end = after;
  return info.start;
}

uint32_t jsonGetUInt32(const char* value, uint32_t defaultValue, const char** end) {
  int64_t result = 0;
  // getInteger leaves `end` alone when it fails, so it is cleared here. A caller can then tell a
  // stored value equal to the default from a failure.
  if (!getInteger(value, false, 0.0, 4294967295.0, &result, end)) {
    if (end != nullptr) *end = nullptr;
    return defaultValue;
  }
  return static_cast<uint32_t>(result);
}

int32_t jsonGetInt32(const char* value, int32_t defaultValue, const char** end) {
  int64_t result = 0;
  if (!getInteger(value, true, -2147483648.0, 2147483647.0, &result, end)) {
    if (end != nullptr) *end = nullptr;
    return defaultValue;
  }
  return static_cast<int32_t>(result);
}

// ---- String decoding ----------------------------------------------------------------

bool jsonIsControlChar(unsigned char c) { return c < 0x20; }

void jsonStringDecoderInit(jsonStringDecoder* decoder, const char* raw, size_t rawLength) {
  *decoder = jsonStringDecoder{0, raw != nullptr ? rawLength : 0, raw};
}

// Returns the next decoded byte as 0 to 255, -1 at the end or -2 for a bad escape. On -2 the
// position has not moved, so a further call gives -2 again.
int jsonStringDecoderNext(jsonStringDecoder* decoder) {
  constexpr int kEnd = -1;
  constexpr int kBad = -2;
  // Holds the remaining bytes of a multi-byte character, the next one lowest. They are UTF-8
  // continuation bytes and so never zero, which lets zero mean that none are left.
  if (decoder->pending != 0) {
    const int byte = static_cast<int>(decoder->pending & 0xFF);
    decoder->pending >>= 8;
    return byte;
  }
  if (decoder->remaining == 0) return kEnd;
  const char* p = decoder->position;
  const unsigned char c = static_cast<unsigned char>(*p);
  if (c != '\\') {
    decoder->position = p + 1;
    --decoder->remaining;
    return c;
  }
  if (decoder->remaining < 2) return kBad;
  int simple = -1;
  switch (p[1]) {
    case '"':
      simple = '"';
      break;
    case '/':
      simple = '/';
      break;
    case '\\':
      simple = '\\';
      break;
    case 'b':
      simple = '\b';
      break;
    case 'f':
      simple = '\f';
      break;
    case 'n':
      simple = '\n';
      break;
    case 'r':
      simple = '\r';
      break;
    case 't':
      simple = '\t';
      break;
    case 'u':
      break;
    default:
      return kBad;
  }
  if (simple >= 0) {
    decoder->position = p + 2;
    decoder->remaining -= 2;
    return simple;
  }

  auto unit = [](const char* digits) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v = v * 16 + static_cast<uint32_t>(hexDigit(digits[i]));
    return v;
  };
  // Digits are checked one by one within the raw length, so a short or bad
  // escape never reads beyond it.
  auto hasUnit = [decoder](const char* at) {
    // The offset is 0 for the first unit and 6 for a second one, so a pair needs 12 raw
    // characters. The length is tested before `at` is read.
    const size_t offset = static_cast<size_t>(at - decoder->position);
    if (decoder->remaining < offset + 6 || at[0] != '\\' || at[1] != 'u') return false;
    for (int i = 2; i < 6; ++i) {
      if (hexDigit(at[i]) < 0) return false;
    }
    return true;
  };
  if (!hasUnit(p)) return kBad;
  uint32_t code = unit(p + 2);
  size_t used = 6;
  if (code >= 0xD800 && code <= 0xDFFF) {
    // Only a high surrogate followed directly by the escape of a low one makes
    // a pair; any other escaped surrogate is a bad escape, so no joined value
    // can stand for text that was never a pair.
    if (code > 0xDBFF || !hasUnit(p + 6)) return kBad;
    const uint32_t second = unit(p + 8);
    if (second < 0xDC00 || second > 0xDFFF) return kBad;
    code = (code - 0xD800) * 1024 + (second - 0xDC00) + 0x10000;
    used = 12;
  }
  // An escaped NUL is refused because the decoded text is NUL-terminated and would appear to end
  // there.
  if (code == 0 || (code >= 0xD800 && code <= 0xDFFF) || code > 0x1FFFFF) return kBad;
  decoder->position = p + used;
  decoder->remaining -= used;

  if (code < 0x80) return static_cast<int>(code);
  uint32_t bytes[4];
  int count = 0;
  if (code < 0x800) {
    // The first byte carries the length mark and the top bits, the rest 6 bits each. U+00E9
    // becomes C3 A9 and U+1F600 becomes F0 9F 98 80.
    bytes[count++] = 0xC0 | (code >> 6);
  } else if (code < 0x10000) {
    bytes[count++] = 0xE0 | (code >> 12);
    bytes[count++] = 0x80 | ((code >> 6) & 0x3F);
  } else {
    bytes[count++] = 0xF0 | (code >> 18);
    bytes[count++] = 0x80 | ((code >> 12) & 0x3F);
    bytes[count++] = 0x80 | ((code >> 6) & 0x3F);
  }
  bytes[count++] = 0x80 | (code & 0x3F);
  // Packed from the last byte to the second, so that the second ends up lowest and leaves first.
  // For F0 9F 98 80 `pending` becomes 0x80989F.
  for (int i = count - 1; i >= 1; --i) decoder->pending = (decoder->pending << 8) | bytes[i];
  return static_cast<int>(bytes[0]);
}

int jsonStringEquals(const char* name, const char* raw, size_t rawLength) {
  if (name == nullptr) return 0;
  jsonStringDecoder decoder;
  jsonStringDecoderInit(&decoder, raw, rawLength);
  // The name is read as unsigned bytes to match the decoder's 0 to 255; as plain char, bytes from
  // 0x80 up could be negative and never compare equal.
  for (const unsigned char* n = reinterpret_cast<const unsigned char*>(name);; ++n) {
    const int c = jsonStringDecoderNext(&decoder);
    // Equal only when both end together. A bad escape makes the strings unequal, even if all bytes
    // before it matched.
    if (c < 0) return c == -1 && *n == 0 ? 1 : 0;
    if (*n == 0 || c != *n) return 0;
  }
}

// Needs at most rawLength + 1 bytes, since no escape grows: six characters give up to 3 bytes and
// a pair of twelve gives 4. For the same reason `out` may be `raw` itself, as writing never
// overtakes reading.
char* jsonUnescape(const char* raw, size_t rawLength, char* out) {
  jsonStringDecoder decoder;
  jsonStringDecoderInit(&decoder, raw, rawLength);
  for (;;) {
    const int c = jsonStringDecoderNext(&decoder);
    if (c == -2) {
      *out = '\0';
      // The bytes decoded before the bad escape remain in the buffer, terminated, but the null
      // result tells the caller that they are incomplete.
      return nullptr;
    }
    if (c == -1) break;
    *out++ = static_cast<char>(c);
  }
  *out = '\0';
  // Points at the terminating NUL, so the decoded length is this minus the `out` passed in, and
  // more text can be appended from here.
  return out;
}
