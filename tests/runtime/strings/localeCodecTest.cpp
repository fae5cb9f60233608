/*
 * Checks the conversions between multibyte text in the current locale and wide text. Each test
 * sets the locale through a tLocaleScope first, since the same bytes convert differently or not at
 * all under another one. Output buffers start filled with '~', so the expected text also shows
 * which places were left alone. In kCounted mode NULs are converted like other characters, while
 * kTerminated stops at the first one and needs room for a terminator that the count leaves out.
 */
#include <gtest/gtest.h>

#include <string>

#include "conversionTestSupport.h"
#include "localeScope.h"
#include "qxrt/codes.h"
#include "qxrt/nString.h"

namespace {

using namespace std::string_literals;
using nString::kCounted;
using nString::kTerminated;
using qxtest::kCountOnly;
using qxtest::runConversion;

using qxtest::kInvalid;
using qxtest::kShort;

TEST(LocaleCodec, MultibyteToWideStepsOverEmbeddedNuls) {
  qxtest::tLocaleScope locale("C.UTF-8");
  ASSERT_TRUE(locale.active());
  // "abc" in kTerminated mode with 3 places gives two characters and the NUL, so the count is 2
  // and the code kShort; with 4 places it fits and the count is 3.
  const qxtest::tConversionCase<char, wchar_t> cases[] = {
      {"a\0\xC3\xA9\0"s, kCounted, 5, L"a\0\xE9\0~"s, 4, 0},
      {"a\0\xC3\xA9"s, kTerminated, 3, L"a\0~"s, 1, 0},
      {"a\0\xC3\xA9"s, kCounted, kCountOnly, L"", 3, 0},
      {"ab\xFF", kCounted, 3, L"ab~", 2, kInvalid},
      {"a\xC3\0b"s, kCounted, 4, L"a~~~", 1, kInvalid},  // a sequence cut short by a NUL
      {"a\xC3", kCounted, 4, L"a~~~", 1, kInvalid},      // ... or by the end
      {"abc\0d"s, kCounted, 4, L"abc\0"s, 4, kShort},
      {"abc", kTerminated, 3, L"ab\0"s, 2, kShort},
      {"abc", kTerminated, 4, L"abc\0"s, 3, 0},
  };
  qxtest::expectConversions(&nString::localeToWideBuffer, cases);
}

TEST(LocaleCodec, WideToMultibyteStepsOverEmbeddedNuls) {
  qxtest::tLocaleScope locale("C.UTF-8");
  ASSERT_TRUE(locale.active());
  // The count is in bytes: U+00E9, NUL and U+20AC take 2 + 1 + 3 = 6.
  const qxtest::tConversionCase<wchar_t, char> cases[] = {
      {L"a\0\xE9\0"s, kCounted, 6, "a\0\xC3\xA9\0~"s, 5, 0},
      {L"a\0\xE9"s, kTerminated, 3, "a\0~"s, 1, 0},
      {L"\xE9\0\x20AC"s, kCounted, kCountOnly, "", 6, 0},
      {L"a\xE9", kCounted, 2, "a~", 1, kShort},  // a character is written whole or not at all
      {L"a\xD800", kCounted, 4, "a~~~", 1, kInvalid},
      {L"ab", kTerminated, 2, "a\0"s, 1, kShort},
  };
  qxtest::expectConversions(&nString::wideToLocaleBuffer, cases);
}

TEST(LocaleCodec, FollowsTheCurrentLocale) {
  {
    qxtest::tLocaleScope locale("C");
    EXPECT_EQ(runConversion(&nString::localeToWideBuffer, "\xE9"s, 2, kCounted).code, kInvalid);
    EXPECT_EQ(runConversion(&nString::wideToLocaleBuffer, L"\xE9"s, 2, kCounted).code, kInvalid);
  }
  qxtest::tLocaleScope locale("C.UTF-8");
  ASSERT_TRUE(locale.active());
  EXPECT_EQ(runConversion(&nString::localeToWideBuffer, "\xC3\xA9"s, 2, kCounted).buffer, L"\xE9~");
}

TEST(LocaleCodec, CountsTextsLongerThanTheScratchArea) {
  qxtest::tLocaleScope locale("C.UTF-8");
  ASSERT_TRUE(locale.active());
  std::string narrow;
  std::wstring wide;
  // NULs fall at 0, 700, 1400, 2100 and 2800, so the text is 3000 characters wide and 2995 * 3 + 5
  // = 8990 bytes narrow.
  for (int i = 0; i < 3000; ++i) {
    narrow += i % 700 == 0 ? "\0"s : "\xE2\x82\xAC"s;
    wide += i % 700 == 0 ? L'\0' : L'\x20AC';
  }
  auto decoded = runConversion(&nString::localeToWideBuffer, narrow, kCountOnly, kCounted);
  EXPECT_EQ(decoded.count, wide.size());
  EXPECT_EQ(decoded.code, 0);
  // The capacity is exactly the size counted, as kCounted adds no terminator.
  auto written = runConversion(&nString::localeToWideBuffer, narrow, wide.size(), kCounted);
  EXPECT_EQ(written.buffer, wide);
  auto encoded = runConversion(&nString::wideToLocaleBuffer, wide, kCountOnly, kCounted);
  EXPECT_EQ(encoded.count, narrow.size());
  EXPECT_EQ(runConversion(&nString::wideToLocaleBuffer, wide, narrow.size(), kCounted).buffer, narrow);
}

}  // namespace
