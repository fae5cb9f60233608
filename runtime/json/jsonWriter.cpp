// In-place JSON writers. Every insert first checks the free space and only
// then moves text, so a refused insert leaves the buffer byte for byte as it was.

#include <charconv>
#include <cstring>

#include "qxjson/json.h"

namespace {

bool isWhite(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Two-character escape letter of a byte, or 0 when the byte has none.
char shortEscape(unsigned char c) {
  switch (c) {
    case '\b':
      return 'b';
    case '\t':
      return 't';
    case '\n':
      return 'n';
    case '\f':
      return 'f';
    case '\r':
      return 'r';
    case '"':
      return '"';
    case '\\':
      return '\\';
    default:
      return 0;
  }
}

bool needsLongEscape(unsigned char c) { return c < 0x20 || c == 0x7F; }

const char* orEmpty(const char* text) { return text != nullptr ? text : ""; }

// Inserts key + literal (a short, escape-free value such as a number).
char* insertLiteral(char* position, const char* key, const char* literal, size_t literalLength) {
  if (position == nullptr) return nullptr;
  const size_t n = jsonKeyLength(key) + literalLength;
  char* gap = jsonMakeRoom(position, n);
  if (gap == nullptr) return nullptr;
  char* out = jsonWriteKey(gap, key);
  std::memcpy(out, literal, literalLength);
  return gap + n;
}

template <typename Integer>
char* insertInteger(char* position, const char* key, Integer value) {
  char digits[24];
  const auto result = std::to_chars(digits, digits + sizeof digits, value);
  return insertLiteral(position, key, digits, static_cast<size_t>(result.ptr - digits));
}

// Retries an insert, growing the buffer between attempts, until it fits or
// growth is refused.
template <typename Insert>
char* addWithGrowth(char* position, const jsonGrowHandler* handler, Insert insert) {
  if (position == nullptr) return nullptr;
  for (;;) {
    char* end = insert(position);
    if (end != nullptr) return end;
    if (handler == nullptr || handler->grow == nullptr) return nullptr;
    position = handler->grow(position, handler->user);
    if (position == nullptr) return nullptr;
  }
}

}  // namespace

char* jsonInitBuffer(char* buffer, size_t capacity, const char* text) {
  if (buffer == nullptr || capacity == 0) return nullptr;
  const size_t length = text != nullptr ? std::strlen(text) : strnlen(buffer, capacity);
  if (length + 1 >= capacity) return nullptr;
  if (text != nullptr) std::memmove(buffer, text, length + 1);
  std::memset(buffer + length + 1, 0, capacity - length - 2);
  buffer[capacity - 1] = jsonBufferEndMark;
  // An empty text has no closing bracket; its NUL is where text is appended.
  return length != 0 ? buffer + length - 1 : buffer;
}

char* jsonMakeRoom(char* position, size_t n) {
  if (position == nullptr) return nullptr;
  char* insertAt = position;  // where the text is split
  char* gap = position;       // start of the n-byte gap
  char* comma = nullptr;
  const char c = *position;
  if (c == '{' || c == '[') {
    // The new member goes first, followed by a comma when members exist.
    const char* next = position + 1;
    while (isWhite(*next)) ++next;
    insertAt = gap = position + 1;
    if (*next != (c == '{' ? '}' : ']')) comma = gap + n;
  } else if (c == '}' || c == ']') {
    // The new member goes last, after a comma when members exist.
    const char* before = position - 1;
    while (isWhite(*before)) --before;
    if (*before != (c == '}' ? '{' : '[')) {
      comma = position;
      gap = position + 1;
    }
  } else if (c != '\0') {
    // Normally the comma after a member: the new member follows that member.
    comma = position;
    gap = position + 1;
  }

  char* nul = position + std::strlen(position);
  const size_t needed = comma != nullptr ? n + 1 : n;
  // The free space is the run of zero bytes before the end mark, so there is
  // room exactly when the `needed` bytes after the NUL are all zero; only they
  // are looked at, not the whole buffer.
  for (size_t i = 1; i <= needed; ++i) {
    if (nul[i] != '\0') return nullptr;
  }

  std::memmove(insertAt + needed, insertAt, static_cast<size_t>(nul - insertAt) + 1);
  if (comma != nullptr) *comma = ',';
  return gap;
}

size_t jsonEscapedLength(const char* text) {
  size_t length = 0;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(orEmpty(text)); *p != 0; ++p) {
    if (shortEscape(*p) != 0) {
      length += 2;
    } else if (needsLongEscape(*p)) {
      length += 6;
    } else {
      length += 1;
    }
  }
  return length;
}

size_t jsonKeyLength(const char* key) { return key != nullptr ? jsonEscapedLength(key) + 3 : 0; }

char* jsonWriteEscaped(char* out, const char* text) {
  static constexpr char kHex[] = "0123456789abcdef";
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(orEmpty(text)); *p != 0; ++p) {
    if (const char e = shortEscape(*p); e != 0) {
      *out++ = '\\';
      *out++ = e;
    } else if (needsLongEscape(*p)) {
      std::memcpy(out, "\\u00", 4);
      out[4] = kHex[*p >> 4];
      out[5] = kHex[*p & 0xF];
      out += 6;
    } else {
      *out++ = static_cast<char>(*p);
    }
  }
  return out;
}

char* jsonWriteKey(char* out, const char* key) {
  if (key == nullptr) return out;
  *out++ = '"';
  out = jsonWriteEscaped(out, key);
  *out++ = '"';
  *out++ = ':';
  return out;
}

char* jsonInsertObject(char* position, const char* key) { return insertLiteral(position, key, "{}", 2); }

char* jsonInsertArray(char* position, const char* key) { return insertLiteral(position, key, "[]", 2); }

char* jsonInsertString(char* position, const char* key, const char* value) {
  if (position == nullptr) return nullptr;
  const size_t n = jsonKeyLength(key) + jsonEscapedLength(value) + 2;
  char* gap = jsonMakeRoom(position, n);
  if (gap == nullptr) return nullptr;
  char* out = jsonWriteKey(gap, key);
  *out++ = '"';
  out = jsonWriteEscaped(out, value);
  *out = '"';
  return gap + n;
}

char* jsonInsertBool(char* position, const char* key, bool value) {
  return value ? insertLiteral(position, key, "true", 4) : insertLiteral(position, key, "false", 5);
}

char* jsonInsertUInt64(char* position, const char* key, uint64_t value) { return insertInteger(position, key, value); }

char* jsonInsertUInt32(char* position, const char* key, uint32_t value) { return insertInteger(position, key, value); }

char* jsonInsertInt32(char* position, const char* key, int32_t value) { return insertInteger(position, key, value); }

char* jsonInsertInt(char* position, const char* key, int value) { return insertInteger(position, key, value); }

char* jsonAddObject(char* position, const char* key, const jsonGrowHandler* handler) {
  char* end = addWithGrowth(position, handler, [key](char* at) { return jsonInsertObject(at, key); });
  return end != nullptr ? end - 1 : nullptr;
}

char* jsonAddArray(char* position, const char* key, const jsonGrowHandler* handler) {
  char* end = addWithGrowth(position, handler, [key](char* at) { return jsonInsertArray(at, key); });
  return end != nullptr ? end - 1 : nullptr;
}

char* jsonAddString(char* position, const char* key, const char* value, const jsonGrowHandler* handler) {
  return addWithGrowth(position, handler, [key, value](char* at) { return jsonInsertString(at, key, value); });
}

char* jsonAddBool(char* position, const char* key, bool value, const jsonGrowHandler* handler) {
  return addWithGrowth(position, handler, [key, value](char* at) { return jsonInsertBool(at, key, value); });
}

char* jsonAddUInt64(char* position, const char* key, uint64_t value, const jsonGrowHandler* handler) {
  return addWithGrowth(position, handler, [key, value](char* at) { return jsonInsertUInt64(at, key, value); });
}

char* jsonAddUInt32(char* position, const char* key, uint32_t value, const jsonGrowHandler* handler) {
  return addWithGrowth(position, handler, [key, value](char* at) { return jsonInsertUInt32(at, key, value); });
}

char* jsonAddInt32(char* position, const char* key, int32_t value, const jsonGrowHandler* handler) {
  return addWithGrowth(position, handler, [key, value](char* at) { return jsonInsertInt32(at, key, value); });
}

char* jsonEndObject(char* position) { return position != nullptr ? position + 1 : nullptr; }

char* jsonEndArray(char* position) { return position != nullptr ? position + 1 : nullptr; }
