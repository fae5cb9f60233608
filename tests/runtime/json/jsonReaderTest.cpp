/*
 * Exercises the JSON reader on NUL-terminated text: parsing, lookup, number conversion, string
 * decoding and memory bounds. Parse calls return the end of the value or null and describe it in a
 * jsonValueInfo; lookup calls return a pointer to a value inside the same text, which the get
 * calls then convert. A null from a failed lookup can be handed straight to the next lookup or get
 * call, which answers with null or the default. Strings come back raw, as pointer and length, and
 * are decoded in a separate step. The round-trip test feeds the writer's output through that same
 * path.
 */
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "qxjson/json.h"

namespace {

struct ParseCase {
  const char* text;
  int32_t error;  // 0: parses
  size_t at;      // error position, or the end of the value
};

TEST(JsonParse, ErrorsCarryTheirCodeAndPosition) {
  // A trailing comma is reported at the closing bracket, not at the comma: {"a":1,} gives 7, the
  // index of the brace. A bad escape is reported at its backslash. Text that stops where a value
  // should begin gives kJsonStringExpected, as "[" does at 1, while text that stops after a
  // complete value gives the container's own error, as "[1" does at 2.
  const ParseCase cases[] = {
      {"[1,]", kJsonTrailingComma, 3},
      {R"({"a":1,})", kJsonTrailingComma, 7},
      {"[1,\n ]", kJsonTrailingComma, 5},
      {R"({"line" 1})", kJsonColonExpected, 8},
      {"\"abc", kJsonStringExpected, 4},
      {"", kJsonStringExpected, 0},
      {"tru", kJsonStringExpected, 0},
      {"1e", kJsonStringExpected, 0},
      {"{1:2}", kJsonStringExpected, 1},
      {R"({"a":1)", kJsonObjectExpected, 6},
      {"[1", kJsonArrayExpected, 2},
      {"[", kJsonStringExpected, 1},
      {"[1 2]", kJsonSeparatorExpected, 3},
      {"[1}", kJsonSeparatorExpected, 2},
      {"\"a\x01\"", kJsonBadCharacter, 2},
      {R"("\x")", kJsonBadCharacter, 1},
      {R"("\u12G4")", kJsonBadCharacter, 1},
      {"\"\\", kJsonBadCharacter, 1},
      {R"([[1,[2,]]])", kJsonTrailingComma, 7},
      {R"({"a":{"b" 1}})", kJsonColonExpected, 10},
      {"  [1,]", kJsonTrailingComma, 5},
      // Values that parse; `at` is where each ends.
      {R"("ab\n\u00e9")", 0, 12},
      {"-12.5e+3,", 0, 8},
      {"-", 0, 1},
      {"true]", 0, 4},
      {"false", 0, 5},
      {"null", 0, 4},
      {R"( { "a" : [ 1 , {} , "x" ] , "b":null } x)", 0, 38},
  };
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(c.text);
    jsonValueInfo info;
    const char* end = jsonParseValue(c.text, &info);
    if (c.error != 0) {
      EXPECT_EQ(end, nullptr);
      EXPECT_EQ(info.kind, kJsonError);
      EXPECT_EQ(info.error, c.error);
      // On failure start holds the error position instead of the start of a value.
      EXPECT_EQ(info.start, c.text + c.at);
    } else {
      EXPECT_NE(info.kind, kJsonError);
      EXPECT_EQ(end, c.text + c.at);
    }
  }

  // Null text has no position to report, so only the code is checked.
  jsonValueInfo info;
  EXPECT_EQ(jsonParseValue(nullptr, &info), nullptr);
  EXPECT_EQ(info.error, kJsonNoText);
}

TEST(JsonParse, ValueInfoDescribesEachKind) {
  jsonValueInfo info;
  // For a string, start is just after the opening quote and length counts raw bytes: a, backslash,
  // quote and b make 4, although they decode to three characters.
  const char* text = R"("a\"b")";
  ASSERT_NE(jsonParseAny(text, &info), nullptr);
  EXPECT_EQ(info.kind, kJsonString);
  EXPECT_EQ(info.start, text + 1);
  EXPECT_EQ(info.length, 4u);

  struct NumberCase {
    const char* text;
    size_t length;
    bool hasFraction;
  };
  // An exponent sets hasFraction as well, even without a decimal point, as in 3E-7. A lone minus
  // sign is accepted here as a number of length 1, and it is the get calls that refuse it.
  for (const NumberCase& c : {NumberCase{"12", 2, false}, NumberCase{"-0.5", 4, true}, NumberCase{"1.", 2, true},
                              NumberCase{"3E-7", 4, true}, NumberCase{"-", 1, false}}) {
    SCOPED_TRACE(c.text);
    ASSERT_NE(jsonParseNumber(c.text, &info), nullptr);
    EXPECT_EQ(info.kind, kJsonNumber);
    EXPECT_EQ(info.start, c.text);
    EXPECT_EQ(info.length, c.length);
    EXPECT_EQ(info.hasFraction, c.hasFraction);
  }
  EXPECT_EQ(jsonParseNumber("1ex", &info), nullptr);

  // A bool carries its value in start, as pointer 1 for true and null for false, so start must not
  // be dereferenced for this kind.
  ASSERT_NE(jsonParseBool("true", &info), nullptr);
  EXPECT_EQ(info.kind, kJsonBool);
  EXPECT_EQ(info.start, reinterpret_cast<const char*>(1));
  ASSERT_NE(jsonParseBool("false", &info), nullptr);
  EXPECT_EQ(info.start, nullptr);

  text = " [1]";
  EXPECT_EQ(jsonParseObject(text + 1, &info), nullptr);
  EXPECT_EQ(info.error, kJsonObjectExpected);
  ASSERT_NE(jsonParseArray(text + 1, &info), nullptr);
  EXPECT_EQ(info.kind, kJsonArray);
  EXPECT_EQ(info.start, text + 1);
  // jsonSkipContainer returns the closing bracket itself, index 3 of " [1]", whereas
  // jsonParseValue returns the position after the value.
  EXPECT_EQ(jsonSkipContainer(text + 1), text + 3);
  EXPECT_EQ(jsonSkipContainer("[1,]"), nullptr);
  EXPECT_EQ(jsonSkipContainer("12"), nullptr);
}

// Wraps the number 1 in depth containers: depth 2 with square brackets gives [[1]], and with the
// object opening it gives {"a":{"a":1}}.
std::string nested(int depth, const char* open, const char* close) {
  std::string text;
  for (int i = 0; i < depth; ++i) text += open;
  text += "1";
  for (int i = 0; i < depth; ++i) text += close;
  return text;
}

TEST(JsonParse, NestingDeeperThanTheCapFailsAsNotClosed) {
  struct Case {
    const char* open;
    const char* close;
    int32_t error;
  };
  for (const Case& c : {Case{"[", "]", kJsonArrayExpected}, Case{R"({"a":)", "}", kJsonObjectExpected}}) {
    SCOPED_TRACE(c.open);
    const std::string atCap = nested(jsonMaxDepth, c.open, c.close);
    jsonValueInfo info;
    EXPECT_NE(jsonParseValue(atCap.c_str(), &info), nullptr);

    const std::string deeper = nested(jsonMaxDepth + 1, c.open, c.close);
    EXPECT_EQ(jsonParseValue(deeper.c_str(), &info), nullptr);
    EXPECT_EQ(info.error, c.error);
    // The error points at the opening bracket of the first container beyond the cap. Each level
    // before it adds the length of open, which is 1 byte for an array and 5 for {"a": in the
    // object case.
    EXPECT_EQ(info.start, deeper.c_str() + jsonMaxDepth * std::strlen(c.open));
    EXPECT_EQ(jsonSkipContainer(deeper.c_str()), nullptr);
  }
  // Far beyond any stack: refused, not crashed.
  const std::string huge(1 << 20, '[');
  jsonValueInfo info;
  EXPECT_EQ(jsonParseValue(huge.c_str(), &info), nullptr);
  EXPECT_EQ(info.error, kJsonArrayExpected);
}

TEST(JsonNavigate, FindMemberSkipsOtherValuesAndNestedMembers) {
  const char* text = R"( { "inner" : {"line": 1}, "list":[{"line":2}], "esc\u0061ped":3, "line" : 4, "line":5 } )";
  EXPECT_EQ(jsonGetInt32(jsonFindMember(text, "line"), -1, nullptr), 4);
  EXPECT_EQ(jsonGetInt32(jsonFindMember(text, "escaped"), -1, nullptr), 3);
  EXPECT_EQ(jsonGetInt32(jsonFindMember(jsonFindMember(text, "inner"), "line"), -1, nullptr), 1);
  EXPECT_EQ(jsonFindMember(text, "missing"), nullptr);
  EXPECT_EQ(jsonFindMember(text, "lin"), nullptr);
  EXPECT_EQ(jsonFindMember("{}", "a"), nullptr);
  EXPECT_EQ(jsonFindMember("[1]", "a"), nullptr);
  EXPECT_EQ(jsonFindMember(static_cast<const char*>(nullptr), "a"), nullptr);
  // A broken value before the member ends the search.
  EXPECT_EQ(jsonFindMember(R"({"a":[1,],"b":2})", "b"), nullptr);
}

TEST(JsonNavigate, ArrayElementsAreWalkedInOrder) {
  const char* text = R"( [ 1 , "two" ,{"x":[3]}, null ] )";
  std::vector<int32_t> kinds;
  // The loop header has no step because moving on needs the end of the current element, which is
  // known only after it has been parsed.
  for (const char* element = jsonFirstArrayElement(text); element != nullptr;) {
    jsonValueInfo info;
    const char* end = jsonParseValue(element, &info);
    ASSERT_NE(end, nullptr);
    kinds.push_back(info.kind);
    element = jsonNextArrayElement(end);
  }
  EXPECT_EQ(kinds, (std::vector<int32_t>{kJsonNumber, kJsonString, kJsonObject, kJsonNull}));
  EXPECT_EQ(jsonFirstArrayElement(" [ ] "), nullptr);
  EXPECT_EQ(jsonFirstArrayElement("{}"), nullptr);
  EXPECT_EQ(jsonNextArrayElement(" ]"), nullptr);
}

TEST(JsonGet, StringGivesRawTextOrTheDefault) {
  const char* text = R"({"s":"a\tb","n":1})";
  size_t length = 99;
  const char* end = nullptr;
  // The result is not terminated after the value, so length is needed to bound it. The end pointer
  // lands after the closing quote, here on the comma.
  const char* raw = jsonGetString(jsonFindMember(text, "s"), "dflt", &length, &end);
  EXPECT_EQ(std::string(raw, length), R"(a\tb)");
  EXPECT_EQ(*end, ',');

  // On a value of the wrong kind the default comes back with its own length, 4 for "dflt", and end
  // becomes null, which tells a default apart from a real string. A null default has length 0.
  raw = jsonGetString(jsonFindMember(text, "n"), "dflt", &length, &end);
  EXPECT_STREQ(raw, "dflt");
  EXPECT_EQ(length, 4u);
  EXPECT_EQ(end, nullptr);
  EXPECT_EQ(jsonGetString(nullptr, nullptr, &length, nullptr), nullptr);
  EXPECT_EQ(length, 0u);
}

// The parameter is a locale name. The C library's number conversions follow the locale's decimal
// separator while JSON always uses a point, so the same cases must give the same results under a
// comma locale. A locale that is not installed fails the test rather than passing it untested.
class JsonGetNumber : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    ASSERT_NE(std::setlocale(LC_ALL, GetParam()), nullptr) << GetParam();
    // The locale under test must really write decimals with a comma.
    if (std::strcmp(GetParam(), "C") != 0) {
      // "1,5" and its NUL take 4 bytes, and index 1 is the separator.
      char formatted[8];
      std::snprintf(formatted, sizeof formatted, "%.1f", 1.5);
      ASSERT_EQ(formatted[1], ',');
    }
  }
  // The locale belongs to the whole process, so it is put back for the tests that run afterwards.
  void TearDown() override { std::setlocale(LC_ALL, "C"); }
};

TEST_P(JsonGetNumber, ConvertsLikeTheCConversionsOrGivesTheDefault) {
  // No case converts to 77, so seeing it always means the conversion was refused.
  constexpr int32_t kDefault = 77;
  // The expected values are 64 bits wide so that one type can hold both INT32_MIN and UINT32_MAX.
  struct Case {
    const char* text;
    int64_t int32;   // expected from jsonGetInt32, kDefault when refused
    int64_t uint32;  // expected from jsonGetUInt32
  };
  // After 80 zeros the digits 25 stand at decimal places 81 and 82, so the value is 25e-82 times
  // 1e82, which is 25. Cutting either long text short would lose the digits that decide the
  // result.
  const std::string longZeros = "0." + std::string(80, '0') + "25e82";  // 25
  const std::string longInt = std::string(70, '0') + "17";              // "%i" reads leading 0 as octal: 017 = 15
  // Fractions are dropped towards zero before the range counts: 2147483647.9 still fits an int32,
  // and -0.5 gives 0 even when unsigned. The signed call reads 010 as octal 8, the unsigned one as
  // decimal 10.
  const Case cases[] = {
      {"2.9", 2, 2},
      {"-2.9", -2, kDefault},
      {"-0.5", 0, 0},
      {"3", 3, 3},
      {"1e9", 1000000000, 1000000000},
      {"2147483647", INT32_MAX, INT32_MAX},
      {"2147483648", kDefault, 2147483648},
      {"-2147483648", INT32_MIN, kDefault},
      {"-2147483649", kDefault, kDefault},
      {"4294967295", kDefault, UINT32_MAX},
      {"4294967296", kDefault, kDefault},
      {"2147483647.9", INT32_MAX, INT32_MAX},
      {"4294967295.5", kDefault, UINT32_MAX},
      {"1e300", kDefault, kDefault},
      {"-1e300", kDefault, kDefault},
      {"1e-300", 0, 0},
      {"99999999999999999999999", kDefault, kDefault},
      {"-0", 0, 0},
      {"-", kDefault, kDefault},
      {"010", 8, 10},
      {longZeros.c_str(), 25, 25},
      {longInt.c_str(), 15, 17},
      {R"("5")", kDefault, kDefault},
      {"true", kDefault, kDefault},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Inside an array the number is followed by a blank and a bracket rather than by a NUL, so the
    // conversion has to stop at the end of the value. The value starts at index 2, after the
    // bracket and the blank.
    const std::string array = std::string("[ ") + c.text + " ]";
    const char* value = array.c_str() + 2;
    const char* end = value;
    EXPECT_EQ(jsonGetInt32(value, kDefault, &end), c.int32);
    EXPECT_EQ(end, c.int32 == kDefault ? nullptr : value + std::strlen(c.text));
    EXPECT_EQ(jsonGetUInt32(value, kDefault, nullptr), c.uint32);
  }
  EXPECT_EQ(jsonGetInt32(nullptr, kDefault, nullptr), kDefault);
  EXPECT_EQ(jsonGetUInt32(nullptr, kDefault, nullptr), static_cast<uint32_t>(kDefault));
}

INSTANTIATE_TEST_SUITE_P(Locales, JsonGetNumber, ::testing::Values("C", "de_DE.UTF-8"));

TEST(JsonDecode, EscapesBecomeUtf8AndBadOnesFail) {
  struct Case {
    const char* raw;
    const char* decoded;  // null: the decoding fails
  };
  const Case cases[] = {
      {R"(plain é)", "plain \xc3\xa9"},
      {R"(\"\/\\\b\f\n\r\t)", "\"/\\\b\f\n\r\t"},
      {R"(\u0041\u00e9\u20AC)", "A\xc3\xa9\xe2\x82\xac"},
      {R"(\ud83d\ude00)", "\xf0\x9f\x98\x80"},
      {R"(\ud800\udc00\udbff\udfff)", "\xf0\x90\x80\x80\xf4\x8f\xbf\xbf"},  // the first and last pair
      // Only a high half followed by a low half is a pair.
      {R"(\udc00\udc00)", nullptr},
      {R"(\udfff\udbff)", nullptr},
      {R"(\ud800\u0041)", nullptr},
      {R"(\ud83d\u00e9)", nullptr},
      {R"(\ud800\ud800)", nullptr},
      {R"(\udc00x)", nullptr},
      {R"(\ud83d)", nullptr},
      {R"(\ud83dx)", nullptr},
      {R"(\ud83d\u12)", nullptr},
      {R"(\u0000)", nullptr},
      {R"(\u12)", nullptr},
      {R"(\u12g4)", nullptr},
      {R"(\q)", nullptr},
      {R"(ab\)", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.raw);
    char out[64];
    // The filler makes sure that the NUL found at end was written by jsonUnescape and was not
    // there before.
    std::memset(out, 'z', sizeof out);
    const size_t rawLength = std::strlen(c.raw);
    char* end = jsonUnescape(c.raw, rawLength, out);
    if (c.decoded == nullptr) {
      EXPECT_EQ(end, nullptr);
      // Text that fails to decode equals nothing, not even the empty string.
      EXPECT_EQ(jsonStringEquals("", c.raw, rawLength), 0);
      continue;
    }
    ASSERT_NE(end, nullptr);
    EXPECT_EQ(*end, '\0');
    EXPECT_STREQ(out, c.decoded);
    EXPECT_EQ(jsonStringEquals(c.decoded, c.raw, rawLength), 1);
    // One byte more and one byte less must both differ, so a match on a prefix is not enough. No
    // decoded text in the table is empty, so the subtraction on the next line cannot wrap.
    EXPECT_EQ(jsonStringEquals((std::string(c.decoded) + "x").c_str(), c.raw, rawLength), 0);
    EXPECT_EQ(jsonStringEquals(std::string(c.decoded, std::strlen(c.decoded) - 1).c_str(), c.raw, rawLength), 0);
  }
}

// A bad surrogate escape stops decoding at its backslash, with what came
// before it decoded, as any other bad escape does.
TEST(JsonDecode, AnUnpairedSurrogateIsABadEscapeAtItsPosition) {
  const struct {
    const char* raw;
    const char* before;  // decoded up to the bad escape
    size_t badAt;        // offset of the bad escape in raw
  } cases[] = {
      {R"(x\ud800\u0041)", "x", 1},
      {R"(\u00e9\ud83d\u00e9)", "\xc3\xa9", 6},
      {R"(ab\udc00\udc00)", "ab", 2},
      {R"(\ud83d\ude00\udbffz)", "\xf0\x9f\x98\x80", 12},
      {R"(\q)", "", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.raw);
    const size_t rawLength = std::strlen(c.raw);
    jsonStringDecoder decoder;
    jsonStringDecoderInit(&decoder, c.raw, rawLength);
    std::string decoded;
    // An int keeps bytes from 0x80 up non-negative, so they cannot be mistaken for the negative
    // results that end the loop.
    int next;
    while ((next = jsonStringDecoderNext(&decoder)) >= 0) decoded += static_cast<char>(next);
    EXPECT_EQ(next, -2);
    EXPECT_EQ(decoded, c.before);
    EXPECT_EQ(decoder.position, c.raw + c.badAt);
    char out[64];
    EXPECT_EQ(jsonUnescape(c.raw, rawLength, out), nullptr);
    // jsonUnescape returns null here but has already written the good part, so after a failure the
    // output may hold partial text.
    EXPECT_EQ(std::string(out, std::strlen(c.before)), c.before);
  }
}

// Grow handler for a vector. The offset is taken before the resize, which may move the storage and
// leave position dangling. Calling jsonInitBuffer with null text keeps the JSON and lays out the
// free space and end mark again for the new size. The same offset in the new storage is returned.
char* growByDoubling(char* position, void* user) {
  auto* bytes = static_cast<std::vector<char>*>(user);
  const size_t offset = static_cast<size_t>(position - bytes->data());
  bytes->resize(bytes->size() * 2);
  jsonInitBuffer(bytes->data(), bytes->size(), nullptr);
  return bytes->data() + offset;
}

TEST(JsonRoundTrip, ArbitraryBytesAddedAsStringsReadBackIdentically) {
  std::mt19937 random(20240611);
  // Zero is left out because keys and values are passed as C strings. Everything else may occur,
  // including quotes, control bytes and invalid UTF-8.
  std::uniform_int_distribution<int> byte(1, 255);
  std::uniform_int_distribution<int> length(0, 40);
  for (int round = 0; round < 200; ++round) {
    std::string key;
    std::string value;
    for (int i = length(random); i > 0; --i) key += static_cast<char>(byte(random));
    for (int i = length(random); i > 0; --i) value += static_cast<char>(byte(random));

    // Eight bytes are too few even for the first member, so the handler has to run in every round.
    std::vector<char> bytes(8);
    jsonGrowHandler handler{&growByDoubling, &bytes};
    char* p = jsonInitBuffer(bytes.data(), bytes.size(), "{}");
    p = jsonAddString(p, "first", "x", &handler);
    p = jsonAddString(p, key.c_str(), value.c_str(), &handler);
    ASSERT_NE(p, nullptr);

    // The data pointer is fetched only after the last add, since growth may have moved the
    // storage.
    const char* text = bytes.data();
    jsonValueInfo info;
    ASSERT_NE(jsonParseObject(text, &info), nullptr) << text;
    size_t rawLength = 0;
    const char* raw = jsonGetString(jsonFindMember(text, key.c_str()), nullptr, &rawLength, nullptr);
    ASSERT_NE(raw, nullptr);
    std::vector<char> decoded(rawLength + 1);
    char* end = jsonUnescape(raw, rawLength, decoded.data());
    ASSERT_NE(end, nullptr);
    EXPECT_EQ(std::string(decoded.data(), end), value);
  }
}

// Text placed so that the byte after its end is an inaccessible page, on a
// read-only page: a reader that reads past the end or writes faults.
class GuardedText {
 public:
  // Maps two pages and closes the second to all access. If the mapping fails, base_ stays null and
  // ok() reports it, which must be checked before place() is called.
  GuardedText() : page_(static_cast<size_t>(sysconf(_SC_PAGESIZE))) {
    void* map = mmap(nullptr, 2 * page_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    base_ = map != MAP_FAILED ? static_cast<char*>(map) : nullptr;
    if (base_ != nullptr) mprotect(base_ + page_, page_, PROT_NONE);
  }
  ~GuardedText() {
    if (base_ != nullptr) munmap(base_, 2 * page_);
  }
  bool ok() const { return base_ != nullptr; }
  // The bytes end the readable page; `withNul` adds a terminating NUL.
  const char* place(const std::string& bytes, bool withNul) {
    // The page is still read-only from an earlier call, so it is opened for the copy and closed
    // again afterwards. Each call overwrites what the previous one placed, and bytes plus NUL must
    // fit in one page. With 4096-byte pages, "[1" and its NUL start at offset 4093.
    mprotect(base_, page_, PROT_READ | PROT_WRITE);
    const size_t size = bytes.size() + (withNul ? 1 : 0);
    char* at = base_ + page_ - size;
    std::memcpy(at, bytes.data(), bytes.size());
    if (withNul) at[bytes.size()] = '\0';
    mprotect(base_, page_, PROT_READ);
    return at;
  }

 private:
  size_t page_;
  char* base_;
};

// Calls the readers on text of any kind and ignores the results, because a stray access shows up
// as a fault.
void readEverything(const char* text) {
  jsonValueInfo info;
  jsonParseValue(text, &info);
  jsonParseString(text, &info);
  jsonParseNumber(text, &info);
  jsonParseBool(text, &info);
  jsonParseNull(text, &info);
  jsonSkipContainer(text);
  jsonGetInt32(text, 0, nullptr);
  jsonGetUInt32(text, 0, nullptr);
  size_t length = 0;
  if (const char* raw = jsonGetString(text, nullptr, &length, nullptr)) {
    std::vector<char> out(length + 1);
    jsonUnescape(raw, length, out.data());
  }
  jsonGetString(jsonFindMember(text, "a"), nullptr, &length, nullptr);
  // When an element fails to parse, the null end goes on to jsonNextArrayElement, which has to end
  // the walk.
  for (const char* e = jsonFirstArrayElement(text); e != nullptr; e = jsonNextArrayElement(jsonParseValue(e, &info))) {
  }
}

TEST(JsonReaders, NeverReadPastTheEndNorWrite) {
  GuardedText guarded;
  ASSERT_TRUE(guarded.ok());
  const std::string texts[] = {
      R"({"a":[1,-2.5e+3,true,false,null,"x\u00e9\ud83d\ude00\n"],"b":{"c":{}}})",
      R"(["\u12", "\", 1e, tru, nul, fals])",
  };
  for (const std::string& text : texts) {
    // Cutting at each length, from empty to whole, makes the text end once inside every token and
    // escape.
    for (size_t n = 0; n <= text.size(); ++n) {
      const std::string prefix = text.substr(0, n);
      SCOPED_TRACE(prefix);
      const char* placed = guarded.place(prefix, true);
      readEverything(placed);
      jsonValueInfo info;
      // A proper prefix of a container is never a whole container.
      if (text[0] == '{') {
        // The second text is malformed even when whole, so this check covers only the object.
        EXPECT_EQ(jsonParseValue(placed, &info) != nullptr, n == text.size());
      }
      // Raw strings are bounded by their length, not by a NUL.
      const char* raw = guarded.place(prefix, false);
      std::vector<char> out(n + 1);
      jsonUnescape(raw, n, out.data());
      jsonStringEquals("a", raw, n);
    }
  }
}

}  // namespace
