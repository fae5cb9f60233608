/*
 * Checks the debug output path, from formatting through the sink to an output hook, and the
 * routines that write unsigned numbers in a given base. The fixture puts a capturing hook in place
 * of the default output, so that tests can compare the exact text sent. Hooks are process-wide
 * state: they are set before each test and reset after it. The number tests need no hook, as they
 * write into a local buffer.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "qxrt/debugPrint.h"

namespace {

std::string gCaptured;

// Appends instead of replacing, so a test that prints more than once has to clear gCaptured in
// between.
int capture(const char* text) {
  gCaptured += text;
  return 0;
}

// A negative result is how the vsnprintf family reports an error. Nothing is written to the
// buffer.
int failingFormat(char*, size_t, const char*, va_list) { return -1; }

class DebugPrint : public ::testing::Test {
 protected:
  void SetUp() override {
    gCaptured.clear();
    setDebugOutputHook(capture);
  }
  void TearDown() override {
    // Null brings back the default behaviour; without it the hooks would stay in force for later
    // tests in the process.
    setDebugOutputHook(nullptr);
    setDebugFormatHook(nullptr);
  }
};

TEST_F(DebugPrint, CutsAt511Characters) {
  std::string text(600, 'a');
  debugSink().print(text.c_str());
  // Of 600 characters 511 arrive, which together with a terminator fill 512 bytes.
  EXPECT_EQ(gCaptured, std::string(511, 'a'));
  gCaptured.clear();
  debugPrint("%s-%d", "value", 42);
  EXPECT_EQ(gCaptured, "value-42");
}

TEST_F(DebugPrint, CountedPrintTakesAtMostNCharacters) {
  const struct {
    const char* text;
    size_t n;
    const char* expected;
  } cases[] = {{"abcdef", 3, "abc"}, {"abc", 10, "abc"}, {"abc", 0, ""}, {"abc", SIZE_MAX, "abc"}};
  for (const auto& c : cases) {
    gCaptured.clear();
    debugSink().printCounted(c.text, c.n);
    EXPECT_EQ(gCaptured, c.expected) << c.n;
  }
  // Not terminated within n: only n characters are read.
  const char unterminated[4] = {'w', 'x', 'y', 'z'};
  gCaptured.clear();
  // The array has no terminator, so a search for one beyond the fourth character would read
  // outside it.
  debugSink().printCounted(unterminated, 4);
  EXPECT_EQ(gCaptured, "wxyz");
}

TEST_F(DebugPrint, AFailedFormatSendsAnEmptyText) {
  setDebugFormatHook(failingFormat);
  debugPrint("%s", "lost");
  EXPECT_EQ(gCaptured, "");
}

TEST_F(DebugPrint, WritesToStandardErrorByDefault) {
  // Removes the hook that SetUp installed, so the text takes the default route to standard error.
  setDebugOutputHook(nullptr);
  ::testing::internal::CaptureStderr();
  debugSink().print("to stderr");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "to stderr");
}

TEST_F(DebugPrint, DescribesItsDestinationWithinTheBuffer) {
  const struct {
    size_t size;
    const char* expected;
  } cases[] = {{5, " --d"}, {1, ""}, {20, " --destination apal"}, {64, " --destination apal"}};
  for (const auto& c : cases) {
    char buffer[64];
    // The '#' fill exposes any write past the given size. With size 5 the text " --d" and its
    // terminator take indexes 0 to 4, and index 5 must still be '#'.
    std::memset(buffer, '#', sizeof buffer);
    size_t length = 0;
    debugSink().describeDestination(buffer, c.size, &length);
    EXPECT_STREQ(buffer, c.expected);
    // The reported length is that of the whole text, 19, even when the buffer holds less of it.
    EXPECT_EQ(length, 19u);
    if (c.size < sizeof buffer) {
      EXPECT_EQ(buffer[c.size], '#');
    }
  }
  EXPECT_STREQ(debugSink().name(), "qxsdbg_printf");
  EXPECT_EQ(debugPrintSettings().sink, &debugSink());
}

TEST(FormatUnsigned, WritesDigitsWithTheBaseMarked) {
  const struct {
    uint64_t value;
    uint32_t base;
    const char* plain;
    const char* marked;
  } cases[] = {
      {255, 16, "FF", "0xFF"},
      {255, 2, "11111111", "2#11111111"},
      {0, 10, "0", "0"},
      {35, 36, "Z", "36#Z"},
      {UINT64_MAX, 10, "18446744073709551615", "18446744073709551615"},
      {UINT64_MAX, 16, "FFFFFFFFFFFFFFFF", "0xFFFFFFFFFFFFFFFF"},
      {5, 1, "", "1#"},
  };
  for (const auto& c : cases) {
    // The longest result for a 64-bit value is in base 2: 64 digits, the "2#" mark and the
    // terminator make 67 bytes, so 80 are enough.
    char out[80];
    char* end = formatUnsigned(out, c.value, c.base);
    EXPECT_STREQ(out, c.plain);
    // The returned pointer stands on the terminator: for 255 in base 16 it is out + 2. Base 1 has
    // no digits, so there it equals out.
    EXPECT_EQ(end, out + std::strlen(c.plain));
    end = formatUnsignedInBase(out, c.value, c.base);
    EXPECT_STREQ(out, c.marked);
    EXPECT_EQ(*end, '\0');
  }
}

}  // namespace
