/*
 * Exercises the JSON writer, which edits text in place inside a caller's buffer laid out as text,
 * NUL, zeroed free space and an end mark in the last byte. Insert calls fail when the free space
 * is too small, while add calls first ask a jsonGrowHandler for a larger buffer. Each returns a
 * position after the new value, which is passed to the next call to keep members in call order.
 * Growth may move the buffer, so positions from before an add must not be used after it. A null
 * position passes through add and end calls, so a chain can be checked once at its end.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "qxjson/json.h"

namespace {

// A JSON buffer whose grow handler doubles it, or refuses once it would pass
// `limit` bytes.
class GrowingBuffer {
 public:
  GrowingBuffer(size_t capacity, const char* text, size_t limit = SIZE_MAX) : bytes_(capacity), limit_(limit) {
    root_ = jsonInitBuffer(bytes_.data(), capacity, text);
  }
  char* root() const { return root_; }
  std::string text() const { return bytes_.data(); }
  const std::vector<char>& bytes() const { return bytes_; }
  // The handler keeps a pointer to this object, so the object must stay in place for as long as
  // the handler is used.
  jsonGrowHandler handler() { return {&GrowingBuffer::grow, this}; }
  // Counts each request for growth, refused ones included.
  int grows = 0;

 private:
  static char* grow(char* position, void* user) {
    auto* self = static_cast<GrowingBuffer*>(user);
    ++self->grows;
    const size_t capacity = self->bytes_.size() * 2;
    // Refuses before anything is touched, so the text and the old positions stay valid.
    if (capacity > self->limit_) return nullptr;
    // Both offsets are taken while the old storage still exists; after the resize they turn
    // position and root_ into pointers to the same characters.
    const size_t offset = static_cast<size_t>(position - self->bytes_.data());
    const size_t rootOffset = static_cast<size_t>(self->root_ - self->bytes_.data());
    self->bytes_.resize(capacity);
    jsonInitBuffer(self->bytes_.data(), capacity, nullptr);
    self->root_ = self->bytes_.data() + rootOffset;
    return self->bytes_.data() + offset;
  }

  std::vector<char> bytes_;
  size_t limit_;
  char* root_;
};

// Counts its calls through the user pointer, so a test can tell a refusal from a handler that was
// never asked.
char* refuseGrowth(char*, void* calls) {
  ++*static_cast<int*>(calls);
  return nullptr;
}

TEST(JsonBuffer, InitLaysOutTextNulFreeSpaceAndEndMark) {
  // Four bytes are the least that hold {}: two for the text, one for the NUL and one for the end
  // mark. The returned position is the last character of the text, the closing brace, where
  // members can be inserted.
  char four[4];
  char* last = jsonInitBuffer(four, sizeof four, "{}");
  ASSERT_EQ(last, four + 1);
  EXPECT_EQ(std::string(four, 4), std::string("{}\0J", 4));

  char three[3] = {'x', 'x', 'x'};
  EXPECT_EQ(jsonInitBuffer(three, sizeof three, "{}"), nullptr);
  EXPECT_EQ(std::string(three, 3), "xxx");

  // Without a text the buffer's own text is kept and the rest re-laid.
  char kept[8] = {'[', '1', ']', '\0', 'y', 'y', 'y', 'y'};
  EXPECT_EQ(jsonInitBuffer(kept, sizeof kept, nullptr), kept + 2);
  EXPECT_EQ(std::string(kept, 8), std::string("[1]\0\0\0\0J", 8));
  // There is no NUL among the four bytes, so the buffer has no text to keep.
  char full[4] = {'a', 'b', 'c', 'd'};
  EXPECT_EQ(jsonInitBuffer(full, sizeof full, nullptr), nullptr);
}

struct MakeRoomCase {
  const char* text;
  size_t at;  // index of the insertion position
  const char* key;
  int32_t value;
  const char* expected;
  char landsOn;  // character at the returned position
};

TEST(JsonBuffer, InsertPlacesCommasByPositionKind) {
  // At a closing bracket the value goes before it, with a comma in front unless the container
  // holds nothing but blanks. At an opening bracket it goes right after it, with a comma behind if
  // something follows. At a comma it goes before that comma: position 6 of {"a":1,"b":2} puts
  // "n":3 between a and b.
  const MakeRoomCase cases[] = {
      {"{}", 1, "line", 12, R"({"line":12})", '}'},
      {R"({"line":12})", 10, "n", 3, R"({"line":12,"n":3})", '}'},
      {"[]", 1, nullptr, 1, "[1]", ']'},
      {"[ \t]", 3, nullptr, 1, "[ \t1]", ']'},
      {"[1]", 2, nullptr, 2, "[1,2]", ']'},
      {"[1 ]", 3, nullptr, 2, "[1 ,2]", ']'},
      {R"({"line":1})", 0, "n", 2, R"({"n":2,"line":1})", ','},
      {"{}", 0, "n", 2, R"({"n":2})", '}'},
      {"[ ]", 0, nullptr, 7, "[7 ]", ' '},
      {R"({"a":1,"b":2})", 6, "n", 3, R"({"a":1,"n":3,"b":2})", ','},
      {"", 0, nullptr, 5, "5", '\0'},
  };
  for (const MakeRoomCase& c : cases) {
    SCOPED_TRACE(c.text);
    char buffer[64];
    ASSERT_NE(jsonInitBuffer(buffer, sizeof buffer, c.text), nullptr);
    char* end = jsonInsertInt32(buffer + c.at, c.key, c.value);
    ASSERT_NE(end, nullptr);
    EXPECT_STREQ(buffer, c.expected);
    EXPECT_EQ(*end, c.landsOn);
    EXPECT_EQ(buffer[sizeof buffer - 1], jsonBufferEndMark);
    // What is left of the free space must still be zero right up to the end mark.
    for (size_t i = std::strlen(buffer); i + 1 < sizeof buffer; ++i) ASSERT_EQ(buffer[i], '\0') << i;
  }
}

TEST(JsonBuffer, SuccessiveInsertsAtTheReturnedPositionKeepCallOrder) {
  char buffer[64];
  char* p = jsonInitBuffer(buffer, sizeof buffer, "{}");
  p = jsonInsertInt32(p, "line", 12);
  p = jsonInsertString(p, "component", "qxdmmPAL");
  EXPECT_STREQ(buffer, R"({"line":12,"component":"qxdmmPAL"})");

  // From an opening bracket the inserts land before the existing members.
  jsonInitBuffer(buffer, sizeof buffer, R"({"z":0})");
  p = jsonInsertInt32(buffer, "a", 1);
  // After the first insert the text is {"a":1,"z":0} and p is on the comma, so b lands between a
  // and z.
  p = jsonInsertInt32(p, "b", 2);
  EXPECT_STREQ(buffer, R"({"a":1,"b":2,"z":0})");

  p = jsonInitBuffer(buffer, sizeof buffer, "[]");
  // Array elements have no key, which is passed as null.
  for (int32_t i = 1; i <= 3; ++i) p = jsonInsertInt32(p, nullptr, i);
  EXPECT_STREQ(buffer, "[1,2,3]");
}

TEST(JsonBuffer, ValuesAreFormattedInFull) {
  char buffer[160];
  char* p = jsonInitBuffer(buffer, sizeof buffer, "{}");
  p = jsonInsertInt32(p, "i32", INT32_MIN);
  p = jsonInsertInt(p, "i", -7);
  p = jsonInsertUInt32(p, "u32", UINT32_MAX);
  p = jsonInsertUInt64(p, "u64", UINT64_MAX);
  p = jsonInsertBool(p, "t", true);
  p = jsonInsertBool(p, "f", false);
  p = jsonInsertString(p, "s", "");
  // A null string is written as an empty string, not as the JSON null.
  p = jsonInsertString(p, "null", nullptr);
  // The insert calls for containers return the position after the new container, so the array
  // below becomes a sibling of "o" and not a member of it.
  p = jsonInsertObject(p, "o");
  p = jsonInsertArray(p, "a");
  ASSERT_NE(p, nullptr);
  EXPECT_STREQ(buffer, R"({"i32":-2147483648,"i":-7,"u32":4294967295,"u64":18446744073709551615,)"
                       R"("t":true,"f":false,"s":"","null":"","o":{},"a":[]})");
}

TEST(JsonBuffer, InsertFailsWithoutRoomAndChangesNothing) {
  // "a":1 takes 5 bytes; a comma takes one more.
  struct Case {
    const char* text;
    size_t at;
    size_t capacity;
    bool fits;
  };
  // The sums are text, NUL, new member and end mark. For {"b":2} that is 7 + 1 + 6 + 1 = 15, and
  // one byte less must fail, whether the comma goes before the new member or after it.
  const Case cases[] = {
      {"{}", 1, 2 + 1 + 5 + 1, true},          {"{}", 1, 2 + 1 + 4 + 1, false},
      {R"({"b":2})", 6, 7 + 1 + 6 + 1, true},  {R"({"b":2})", 6, 7 + 1 + 5 + 1, false},
      {R"({"b":2})", 0, 7 + 1 + 5 + 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " capacity " + std::to_string(c.capacity));
    std::vector<char> buffer(c.capacity);
    ASSERT_NE(jsonInitBuffer(buffer.data(), buffer.size(), c.text), nullptr);
    // The whole buffer is compared, so a failed insert may not disturb the free space either.
    const std::vector<char> before = buffer;
    char* end = jsonInsertInt32(buffer.data() + c.at, "a", 1);
    EXPECT_EQ(end != nullptr, c.fits);
    if (!c.fits) {
      EXPECT_EQ(buffer, before);
    }
    EXPECT_EQ(buffer.back(), jsonBufferEndMark);
  }
}

TEST(JsonEscape, ControlBytesQuotesAndBackslashesAreEscaped) {
  struct Case {
    const char* raw;
    const char* escaped;
  };
  const Case cases[] = {
      {"plain", "plain"},
      {"\"", R"(\")"},
      {"\\", R"(\\)"},
      {"\b\f\n\r\t", R"(\b\f\n\r\t)"},
      {"\x01", R"(\u0001)"},
      {"\x1f", R"(\u001f)"},
      {"\x7f", R"(\u007f)"},
      {"/", "/"},
      {"\xc3\xa9\xff", "\xc3\xa9\xff"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.escaped);
    char out[32];
    char* end = jsonWriteEscaped(out, c.raw);
    EXPECT_EQ(std::string(out, end), c.escaped);
    // The computed length must agree with what is really written, since room has to be made before
    // the writing starts.
    EXPECT_EQ(jsonEscapedLength(c.raw), std::strlen(c.escaped));
  }

  char buffer[64];
  char* p = jsonInitBuffer(buffer, sizeof buffer, "{}");
  ASSERT_NE(jsonInsertString(p, "k\"\\\t\x01", "v\"\\\t\x01\xc3\xa9"), nullptr);
  EXPECT_STREQ(buffer, "{\"k\\\"\\\\\\t\\u0001\":\"v\\\"\\\\\\t\\u0001\xc3\xa9\"}");
  EXPECT_EQ(jsonKeyLength(nullptr), 0u);
  // The length covers the escaped key, its two quotes and the colon: 2 + 2 + 1 = 5. A null key
  // takes no room at all.
  EXPECT_EQ(jsonKeyLength("\t"), 5u);
}

TEST(JsonAdd, GrowsUntilTheMemberFitsAndNestsInsideNewContainers) {
  GrowingBuffer buffer(8, "{}");
  jsonGrowHandler handler = buffer.handler();
  char* p = buffer.root();
  // The new member takes 20 bytes, so 2 + 20 + NUL + end mark need 24, and the handler is asked
  // twice, for 16 and then 32. The result is the closing brace of the new object, so what is added
  // there nests inside it.
  char* inner = jsonAddObject(p, "translator_info", &handler);
  ASSERT_NE(inner, nullptr);
  EXPECT_EQ(*inner, '}');
  inner = jsonAddString(inner, "is_debug", "0", &handler);
  inner = jsonAddInt32(inner, "version", 1, &handler);
  char* list = jsonAddArray(inner, "ordered_data", &handler);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(*list, ']');
  list = jsonAddUInt32(list, nullptr, 7, &handler);
  list = jsonAddUInt64(list, nullptr, 8, &handler);
  // The end calls step out of a container to a position in its parent. They are the way back,
  // because the outer position held in p before the nested adds may point into storage that has
  // since moved.
  inner = jsonEndArray(list);
  p = jsonEndObject(inner);
  p = jsonAddBool(p, "done", true, &handler);
  ASSERT_NE(p, nullptr);
  EXPECT_STREQ(buffer.text().c_str(),
               R"({"translator_info":{"is_debug":"0","version":1,"ordered_data":[7,8]},"done":true})");
  EXPECT_GT(buffer.grows, 1);
  EXPECT_EQ(buffer.bytes().back(), jsonBufferEndMark);
}

TEST(JsonAdd, RefusedGrowthReturnsNullAndChangesNothing) {
  int calls = 0;
  const jsonGrowHandler refusing{&refuseGrowth, &calls};
  const jsonGrowHandler none{nullptr, nullptr};
  // A handler that refuses, one without a function and no handler at all must give the same
  // outcome.
  for (const jsonGrowHandler* handler : {&refusing, &none, static_cast<const jsonGrowHandler*>(nullptr)}) {
    calls = 0;
    char buffer[12];
    // The text, NUL and end mark take 9 of the 12 bytes, so 3 are free, fewer than any of the
    // members below needs.
    char* p = jsonInitBuffer(buffer, sizeof buffer, R"({"a":1})");
    const std::string before(buffer, sizeof buffer);
    EXPECT_EQ(jsonAddString(p, "key", "value", handler), nullptr);
    EXPECT_EQ(jsonAddObject(p, "object", handler), nullptr);
    EXPECT_EQ(jsonAddArray(p, "array", handler), nullptr);
    EXPECT_EQ(jsonAddBool(p, "flag", false, handler), nullptr);
    EXPECT_EQ(jsonAddInt32(p, "int", -1, handler), nullptr);
    EXPECT_EQ(jsonAddUInt32(p, "uint", 1, handler), nullptr);
    EXPECT_EQ(jsonAddUInt64(p, "uint64", 1, handler), nullptr);
    EXPECT_EQ(std::string(buffer, sizeof buffer), before);
    // One call for each of the seven adds: a refusal is final and is not tried again.
    EXPECT_EQ(calls, handler == &refusing ? 7 : 0);
  }
}

TEST(JsonAdd, NullPositionIsANoOp) {
  int calls = 0;
  const jsonGrowHandler refusing{&refuseGrowth, &calls};
  EXPECT_EQ(jsonAddString(nullptr, "k", "v", &refusing), nullptr);
  EXPECT_EQ(jsonAddObject(nullptr, "k", &refusing), nullptr);
  EXPECT_EQ(jsonEndObject(nullptr), nullptr);
  EXPECT_EQ(jsonEndArray(nullptr), nullptr);
  // A null position is returned before the handler is asked, so a chain that has failed does not
  // grow the buffer.
  EXPECT_EQ(calls, 0);
}

TEST(JsonAdd, GrowthStopsWhereTheHandlerRefuses) {
  // The first add needs 13 + 1 + 1 = 15 bytes and grows the buffer from 8 to 16. The second grows
  // it to 32 and is refused 64.
  GrowingBuffer buffer(8, "{}", 32);
  jsonGrowHandler handler = buffer.handler();
  char* p = jsonAddString(buffer.root(), "k", "short", &handler);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(jsonAddString(p, "key", "a value too long for thirty-two bytes", &handler), nullptr);
  EXPECT_EQ(buffer.text(), R"({"k":"short"})");
  // The growth to 32 bytes is kept although the add failed; only the text is unchanged.
  EXPECT_EQ(buffer.bytes().size(), 32u);
  EXPECT_EQ(buffer.bytes().back(), jsonBufferEndMark);
}

}  // namespace
