#pragma once
// JSON text edited in place inside one character buffer, and readers over any
// JSON text.
//
// Buffer layout (capacity bytes): the text, a NUL, zero bytes of free space,
// and the end mark 'J' in the last byte. A buffer is valid while
// text length + 2 <= capacity. Positions are pointers into the text; a
// container is written at the position of its closing bracket, and every
// insert returns the position after what it inserted, so successive inserts at
// the returned position append members in order.

#include <cstddef>
#include <cstdint>

inline constexpr char jsonBufferEndMark = 'J';

// Grows the buffer holding `position` and returns the same position in the
// larger buffer, or null. A null `grow` means the buffer cannot grow.
struct jsonGrowHandler {
  char* (*grow)(char* position, void* user);
  void* user;
};

enum jsonValueKind : int32_t {
  kJsonError = 0,
  kJsonNull = 1,
  kJsonBool = 2,
  kJsonNumber = 3,
  kJsonString = 4,
  kJsonArray = 5,
  kJsonObject = 6,
};

enum jsonParseError : int32_t {
  kJsonNoText = 1,
  kJsonStringExpected = 2,  // or a string is not terminated
  kJsonObjectExpected = 3,  // or an object is not closed
  kJsonArrayExpected = 4,   // or an array is not closed
  kJsonColonExpected = 5,
  kJsonSeparatorExpected = 6,  // ',' or the closing bracket after a value
  kJsonBadCharacter = 7,       // control character or bad escape in a string
  kJsonTrailingComma = 8,
};

// Containers nested deeper than this fail as not closed (3 or 4).
inline constexpr int jsonMaxDepth = 512;

struct jsonValueInfo {
  int32_t kind;       // jsonValueKind
  const char* start;  // string: after the opening quote; number: first char;
                      // container: opening bracket; bool: truth value (1/0);
                      // error: where parsing failed
  size_t length;      // string and number: raw length
  int32_t error;      // jsonParseError when kind is 0
  bool hasFraction;   // number: has a fraction part or an exponent
};

// Decoder state over a raw JSON string (escapes undone, UTF-8 out).
struct jsonStringDecoder {
  uint32_t pending;  // UTF-8 bytes still to deliver, lowest byte first
  size_t remaining;  // raw bytes left
  const char* position;
};

// ---- Buffer and writers -------------------------------------------------

char* jsonInitBuffer(char* buffer, size_t capacity, const char* text);
char* jsonMakeRoom(char* position, size_t n);
size_t jsonEscapedLength(const char* text);
size_t jsonKeyLength(const char* key);
char* jsonWriteEscaped(char* out, const char* text);
char* jsonWriteKey(char* out, const char* key);

char* jsonInsertObject(char* position, const char* key);
char* jsonInsertArray(char* position, const char* key);
char* jsonInsertString(char* position, const char* key, const char* value);
char* jsonInsertBool(char* position, const char* key, bool value);
char* jsonInsertUInt64(char* position, const char* key, uint64_t value);
char* jsonInsertUInt32(char* position, const char* key, uint32_t value);
char* jsonInsertInt32(char* position, const char* key, int32_t value);
char* jsonInsertInt(char* position, const char* key, int value);

// Inserts, asking the handler to grow the buffer until the insert fits.
// The container adds return the new container's closing bracket.
char* jsonAddObject(char* position, const char* key, const jsonGrowHandler* handler);
char* jsonAddArray(char* position, const char* key, const jsonGrowHandler* handler);
char* jsonAddString(char* position, const char* key, const char* value, const jsonGrowHandler* handler);
char* jsonAddBool(char* position, const char* key, bool value, const jsonGrowHandler* handler);
char* jsonAddUInt64(char* position, const char* key, uint64_t value, const jsonGrowHandler* handler);
char* jsonAddUInt32(char* position, const char* key, uint32_t value, const jsonGrowHandler* handler);
char* jsonAddInt32(char* position, const char* key, int32_t value, const jsonGrowHandler* handler);
char* jsonEndObject(char* position);
char* jsonEndArray(char* position);

// ---- Readers --------------------------------------------------------------
// White space is space, tab, CR and LF. Readers never write.

const char* jsonParseValue(const char* position, jsonValueInfo* info);
const char* jsonParseAny(const char* position, jsonValueInfo* info);
const char* jsonParseString(const char* position, jsonValueInfo* info);
const char* jsonParseNumber(const char* position, jsonValueInfo* info);
const char* jsonParseObject(const char* position, jsonValueInfo* info);
const char* jsonParseArray(const char* position, jsonValueInfo* info);
const char* jsonParseBool(const char* position, jsonValueInfo* info);
const char* jsonParseNull(const char* position, jsonValueInfo* info);

const char* jsonSkipContainer(const char* position);
const char* jsonFindMember(const char* position, const char* name);
const char* jsonFirstArrayElement(const char* position);
const char* jsonNextArrayElement(const char* position);

const char* jsonGetString(const char* value, const char* defaultText, size_t* length, const char** end);
uint32_t jsonGetUInt32(const char* value, uint32_t defaultValue, const char** end);
int32_t jsonGetInt32(const char* value, int32_t defaultValue, const char** end);

int jsonStringEquals(const char* name, const char* raw, size_t rawLength);
char* jsonUnescape(const char* raw, size_t rawLength, char* out);
bool jsonIsControlChar(unsigned char c);

void jsonStringDecoderInit(jsonStringDecoder* decoder, const char* raw, size_t rawLength);
// Next decoded byte (0..255), -1 at the end, -2 on a bad escape.
int jsonStringDecoderNext(jsonStringDecoder* decoder);

// Mutable-buffer forms of the finders, for writers that insert where they found.
inline char* jsonFindMember(char* position, const char* name) {
  return const_cast<char*>(jsonFindMember(static_cast<const char*>(position), name));
}
inline char* jsonSkipContainer(char* position) {
  return const_cast<char*>(jsonSkipContainer(static_cast<const char*>(position)));
}
