// Arbitrary bytes through every JSON reader (values, members, elements,
// strings, numbers), and the escape round trip of arbitrary NUL-free bytes.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "qxjson/json.h"

namespace {

// Unlike assert, this still aborts when NDEBUG is defined.
void check(bool condition) {
  if (!condition) std::abort();
}

const char* skipWhite(const char* p) {
  while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n') ++p;
  return p;
}

// Decodes a raw string; returns false when it holds a bad escape.
bool decode(const char* raw, size_t length, std::string* out) {
  // One byte more than the raw text, for the terminator; decoding may shorten the text but must
  // not lengthen it, as checked below.
  std::vector<char> bytes(length + 1);
  char* nul = jsonUnescape(raw, length, bytes.data());
  if (nul == nullptr) {
    // A string with a bad escape must not compare equal even to the empty text.
    check(jsonStringEquals("", raw, length) == 0);
    return false;
  }
  check(*nul == '\0' && static_cast<size_t>(nul - bytes.data()) <= length);
  out->assign(bytes.data(), nul);
  // A NUL inside would cut short the c_str() that the comparison and the member lookup receive.
  check(out->find('\0') == std::string::npos);
  check(jsonStringEquals(out->c_str(), raw, length) == 1);
  return true;
}

void walk(const char* value, int depth);

// Runs only on an object jsonParseValue has accepted, so a missing name, colon or comma here means
// that two readers disagree, not that the input is bad.
void walkObject(const char* object, const char* end, int depth) {
  const char* p = skipWhite(object + 1);
  if (*p == '}') return;
  for (;;) {
    jsonValueInfo name;
    const char* q = jsonParseString(p, &name);
    check(q != nullptr);
    q = skipWhite(q);
    check(*q == ':');
    const char* member = skipWhite(q + 1);
    std::string decoded;
    if (decode(name.start, name.length, &decoded)) {
      // The first member of that name, at or before this one.
      const char* found = jsonFindMember(object, decoded.c_str());
      // Not an equality, because names may repeat: in {"a":1,"a":2} the lookup made at the second
      // "a" returns the first value, which lies before member.
      check(found != nullptr && found <= member);
    }
    walk(member, depth + 1);
    jsonValueInfo info;
    q = skipWhite(jsonParseValue(member, &info));
    check(q < end);
    if (*q == '}') return;
    check(*q == ',');
    p = skipWhite(q + 1);
  }
}

void walkArray(const char* array, const char* end, int depth) {
  // The loop has no step of its own: the next element is found from the position just past the
  // current one, and null ends the walk.
  for (const char* element = jsonFirstArrayElement(array); element != nullptr;) {
    walk(element, depth + 1);
    jsonValueInfo info;
    const char* after = jsonParseValue(element, &info);
    check(after != nullptr && after < end);
    element = jsonNextArrayElement(after);
  }
}

void walk(const char* value, int depth) {
  jsonValueInfo info;
  const char* end = jsonParseValue(value, &info);
  if (end == nullptr) {
    // A refused value must still carry an error from the known range and a position not before its
    // beginning.
    check(info.kind == kJsonError && info.error >= kJsonStringExpected && info.error <= kJsonTrailingComma);
    check(info.start >= value);
    return;
  }
  // The walker recurses; the readers themselves do not.
  if (depth > 64) return;
  switch (info.kind) {
    case kJsonString: {
      size_t length = 0;
      const char* after = nullptr;
      const char* raw = jsonGetString(value, nullptr, &length, &after);
      check(raw == info.start && length == info.length && after == end);
      std::string decoded;
      decode(raw, length, &decoded);
      break;
    }
    case kJsonNumber:
      // The results are dropped; these calls only have to survive numbers of any size or form.
      jsonGetInt32(value, 0, nullptr);
      jsonGetUInt32(value, 0, nullptr);
      break;
    case kJsonObject:
      // The skip must stop on the closing bracket, one before the parser's end: for {} at offset 0
      // that is 1 against 2.
      check(jsonSkipContainer(info.start) == end - 1);
      walkObject(info.start, end, depth);
      break;
    case kJsonArray:
      check(jsonSkipContainer(info.start) == end - 1);
      walkArray(info.start, end, depth);
      break;
    default:
      break;
  }
}

void readWithEveryReader(const char* text) {
  jsonValueInfo info;
  jsonValueInfo any;
  const char* end = jsonParseValue(text, &info);
  // jsonParseAny is handed the text with white space already skipped, and must agree with
  // jsonParseValue on end and kind, null for a failure included. The readers after it run whatever
  // the text holds, so mostly on the wrong kind, and their results are ignored.
  check(jsonParseAny(skipWhite(text), &any) == end && any.kind == info.kind);
  jsonParseString(text, &info);
  jsonParseNumber(text, &info);
  jsonParseObject(text, &info);
  jsonParseArray(text, &info);
  jsonParseBool(text, &info);
  jsonParseNull(text, &info);
  jsonSkipContainer(text);
  jsonFindMember(text, "line");
  jsonGetInt32(text, 0, nullptr);
  jsonGetUInt32(text, 0, nullptr);
  walk(text, 0);
}

char* growByDoubling(char* position, void* user) {
  auto* bytes = static_cast<std::vector<char>*>(user);
  // Taken before the resize, which may move the storage and leave position dangling.
  const size_t offset = static_cast<size_t>(position - bytes->data());
  bytes->resize(bytes->size() * 2);
  jsonInitBuffer(bytes->data(), bytes->size(), nullptr);
  return bytes->data() + offset;
}

void escapeRoundTrip(const std::string& plain) {
  const size_t escapedLength = jsonEscapedLength(plain.c_str());
  // Room for two quotes and the terminator: a"b escapes to 4 characters, so 7 bytes, with quotes
  // at 0 and 5 and the NUL at 6.
  std::vector<char> quoted(escapedLength + 3);
  quoted[0] = '"';
  char* end = jsonWriteEscaped(quoted.data() + 1, plain.c_str());
  check(static_cast<size_t>(end - (quoted.data() + 1)) == escapedLength);
  end[0] = '"';
  end[1] = '\0';

  jsonValueInfo info;
  check(jsonParseString(quoted.data(), &info) == end + 1 && info.length == escapedLength);
  std::string decoded;
  check(decode(info.start, info.length, &decoded) && decoded == plain);

  // The same bytes as a key and as a value of a growing buffer.
  std::vector<char> bytes(8);
  // The buffer starts at 8 bytes, and {"a":"a"} already takes 9 characters, so even a one-letter
  // text has to go through the handler.
  const jsonGrowHandler handler{&growByDoubling, &bytes};
  char* p = jsonInitBuffer(bytes.data(), bytes.size(), "{}");
  p = jsonAddString(p, plain.c_str(), plain.c_str(), &handler);
  check(p != nullptr);
  size_t length = 0;
  // Reads from bytes.data() again, since growth may have moved the buffer.
  const char* raw = jsonGetString(jsonFindMember(bytes.data(), plain.c_str()), nullptr, &length, nullptr);
  check(raw != nullptr && decode(raw, length, &decoded) && decoded == plain);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The copy adds the terminator that the readers rely on and the raw input lacks.
  std::string text(reinterpret_cast<const char*>(data), size);
  readWithEveryReader(text.c_str());  // up to the first NUL

  std::string plain;
  for (char c : text) {
    // A NUL would end the C string early. For the bytes a, NUL, b the readers above see "a", while
    // the round trip gets "ab".
    if (c != '\0') plain += c;
  }
  escapeRoundTrip(plain);
  return 0;
}
