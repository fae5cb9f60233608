/*
 * Runs tables of single conversions through the UTF-8 decoder and encoder and checks the written
 * cells, the count and the status code. A row gives the input, the mode, the output capacity, the
 * expected buffer with "~" in untouched cells, the count and the code. Characters converted before
 * an error stay in the buffer and in the count. The last test covers how both directions treat a
 * status that already holds a code.
 */
#include <gtest/gtest.h>

#include <string>

#include "conversionTestSupport.h"
#include "qxrt/codes.h"
#include "qxrt/nString.h"
#include "runtimeCopy.h"

namespace {

using namespace std::string_literals;
using nString::kCounted;
using nString::kTerminated;
using qxtest::kCountOnly;
using qxtest::runConversion;

using qxtest::kInvalid;
using qxtest::kShort;

// The first row shows the arithmetic: E2 82 AC carries the bits 0x2, 0x02 and 0x2C, and 0x2000 +
// 0x80 + 0x2C is 0x20AC. Sequences of up to four bytes pass, up to 0x1FFFFF and thus beyond
// Unicode's 0x10FFFF, while a five-byte form is refused.
TEST(Utf8Codec, DecodesUtf8IntoWideCharacters) {
  const qxtest::tConversionCase<char, wchar_t> cases[] = {
      {"\xE2\x82\xAC", kCounted, 2, L"\x20AC~", 1, 0},
      {"\xC3", kCounted, 2, L"~~", 0, kInvalid},
      {"\xC3\x41", kCounted, 2, L"~~", 0, kInvalid},
      {"ab\xC3\x41", kCounted, 4, L"ab~~", 2, kInvalid},  // what came before is counted
      {"\x80", kCounted, 1, L"~", 0, kInvalid},
      {"\xF8\x88\x80\x80\x80", kCounted, 1, L"~", 0, kInvalid},
      {"\xF7\xBF\xBF\xBF", kCounted, 1, L"\x1FFFFF", 1, 0},
      // Overlong forms are invalid; the shortest forms at each length pass.
      {"a\xC0\xAF", kCounted, 3, L"a~~", 1, kInvalid},  // "/"
      {"\xC1\xAB", kCounted, 2, L"~~", 0, kInvalid},    // "k"
      {"\xE0\x80\xAF", kCounted, 2, L"~~", 0, kInvalid},
      {"\xE0\x9F\xBF", kCounted, 2, L"~~", 0, kInvalid},  // 0x7FF in three bytes
      {"\xF0\x80\x80\xAF", kCounted, 2, L"~~", 0, kInvalid},
      {"\xF0\x8F\xBF\xBF", kCounted, 2, L"~~", 0, kInvalid},  // 0xFFFF in four bytes
      {"\xC2\x80\xE0\xA0\x80\xF0\x90\x80\x80", kCounted, 3, L"\x80\x800\x10000", 3, 0},
      {"\xED\xA0\x80", kCounted, 1, L"\xD800", 1, 0},  // an encoded surrogate is kept
      {"\xC3\xA9\xF0\x9F\x98\x80", kCounted, kCountOnly, L"", 2, 0},
      {"a\0b"s, kCounted, 3, L"a\0b"s, 3, 0},
      {"a\0b"s, kTerminated, 3, L"a\0~"s, 1, 0},
      {"\xC3\0"s, kTerminated, 3, L"\0~~"s, 0, kInvalid},
      {"a\0b"s, kTerminated, kCountOnly, L"", 1, 0},
      {"abc", kTerminated, 4, L"abc\0"s, 3, 0},
      {"abc", kTerminated, 3, L"ab\0"s, 2, kShort},  // no room for the terminator
      {"abc", kCounted, 3, L"abc", 3, 0},
      {"abc", kCounted, 2, L"ab", 2, kShort},
      {"", kTerminated, 1, L"\0"s, 0, 0},
      {"", kTerminated, 0, L"", 0, kShort},
  };
  qxtest::expectConversions(&nString::utf8ToWideChecked, cases);
}

// Room is checked for whole characters: "a" and 0x20AC need 1 + 3 bytes, so with 3 only the "a" is
// written. The count-only row adds 3 bytes for 0x20AC and 4 for 0x1F600 to get 7.
TEST(Utf8Codec, EncodesWideCharactersUpTo0x1FFFFF) {
  const qxtest::tConversionCase<wchar_t, char> cases[] = {
      {L"\x7F\x80", kCounted, 3, "\x7F\xC2\x80", 3, 0},
      {L"\x7FF\x800", kCounted, 5, "\xDF\xBF\xE0\xA0\x80", 5, 0},
      {L"\xFFFF", kCounted, 3, "\xEF\xBF\xBF", 3, 0},
      {L"\x10FFFF", kCounted, 4, "\xF4\x8F\xBF\xBF", 4, 0},
      {L"\x1FFFFF", kCounted, 4, "\xF7\xBF\xBF\xBF", 4, 0},
      {L"a\x200000", kCounted, 4, "a~~~", 1, kInvalid},
      {std::wstring(1, static_cast<wchar_t>(-1)), kCounted, 4, "~~~~", 0, kInvalid},
      {L"a\x20AC", kCounted, 3, "a~~", 1, kShort},  // a character is written whole or not at all
      {L"a\0b"s, kCounted, 3, "a\0b"s, 3, 0},
      {L"a\0b"s, kTerminated, 2, "a\0"s, 1, 0},
      {L"ab", kTerminated, 2, "a\0"s, 1, kShort},
      {L"\x20AC\x1F600", kCounted, kCountOnly, "", 7, 0},
  };
  qxtest::expectConversions(&nString::wideToUtf8Buffer, cases);
}

TEST(Utf8Codec, RecordsTheUnitAndKeepsTheFirstError) {
  auto run = runConversion(&nString::utf8ToWideChecked, "\xC3"s, 4, kCounted);
  EXPECT_EQ(run.file, "nString");

  tFixedStatus status = tFixedStatus::make();
  // A negative code is a held error: both functions must return 0, write nothing and leave the
  // first code and component in place.
  status.setCode(-7, "first", "f", 1);
  wchar_t out[4] = {L'~', L'~', L'~', L'~'};
  EXPECT_EQ(nString::utf8ToWideChecked("abc", 3, out, 4, status, kTerminated), 0u);
  EXPECT_EQ(nString::wideToUtf8Buffer(L"abc", 3, nullptr, 0, status, kTerminated), 0u);
  EXPECT_EQ(out[0], L'~');
  EXPECT_EQ(status.code, -7);
  EXPECT_STREQ(status.component, "first");

  // A warning gives way to the conversion error.
  tFixedStatus warned = tFixedStatus::make();
  warned.setCode(5, "w", "f", 1);
  // Input is validated even when there is no buffer and only the count is asked for.
  nString::utf8ToWideChecked("\xFF", 1, nullptr, 0, warned, kCounted);
  EXPECT_EQ(warned.code, kInvalid);
  EXPECT_STREQ(warned.component, QX_TEST_FIXED_COMPONENT);
}

}  // namespace
