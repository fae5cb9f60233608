/*
 * Checks the conversions between UTF-8, the locale's narrow text and wide text, through one
 * pattern: an input goes in with a status, then the return value, the output string and the status
 * code are compared. Outputs that must survive a failure start as "old", so an unchanged "old"
 * proves that nothing was written. The helpers at the top carry texts between the standard strings
 * and the runtime's own by pointer and size, which keeps embedded NULs in the comparison. Locale
 * tests set their locale first, since it decides which inputs can be converted. The last test
 * refuses allocations during two conversions that share one status.
 */
#include <gtest/gtest.h>

#include <string>

#include "allocationSweep.h"
#include "localeScope.h"
#include "qxerr/tFixedStatus.h"
#include "qxpalu/testing.h"
#include "qxrt/codes.h"
#include "qxrt/nString.h"

namespace {

using namespace std::string_literals;
using nString::kCounted;
using nString::kTerminated;

// Copies by size, not up to a terminator, so a NUL inside the text or at its end still counts in
// the comparison.
template <class CharT>
std::basic_string<CharT> text(const qxstd::basic_string<CharT>& s) {
  return std::basic_string<CharT>(s.data(), s.size());
}

// The result of assign is dropped, so a refused growth would go unnoticed here. Tests that refuse
// allocations therefore build their texts before they arm the failure.
template <class CharT>
qxstd::basic_string<CharT> make(const std::basic_string<CharT>& s) {
  qxstd::basic_string<CharT> out;
  out.assign(s.data(), s.size());
  return out;
}

TEST(StringConversions, Utf8IntoAWideString) {
  // The s suffix matters in these rows: "a\0b"s holds three characters, while a plain literal
  // would end at its first NUL. Counted mode converts all three, terminated mode stops after "a".
  const struct {
    std::string input;
    nString::tConversionMode mode;
    std::wstring output;
    int64_t code;
  } cases[] = {
      {"\xC3\xA9t\xC3\xA9", kTerminated, L"\xE9t\xE9", 0},
      {"a\0b"s, kCounted, L"a\0b"s, 0},
      {"a\0b"s, kTerminated, L"a", 0},
      {"\0"s, kTerminated, L"", 0},
      {"", kCounted, L"", 0},
      {"ok\xC3", kCounted, L"old", qxrt::kTextNotConvertible},  // the old text stays
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.input));
    qxstd::wstring out = make(std::wstring(L"old"));
    tFixedStatus status = tFixedStatus::make();
    // The return value must agree with the code: true exactly when the row expects code 0.
    EXPECT_EQ(nString::utf8ToWideString(c.input.data(), c.input.size(), out, status, c.mode), c.code == 0);
    EXPECT_EQ(text(out), c.output);
    EXPECT_EQ(status.code, c.code);
  }
}

TEST(StringConversions, LocaleTextsConvertWholeWithTheirNuls) {
  qxtest::tLocaleScope locale("C.UTF-8");
  ASSERT_TRUE(locale.active());
  tFixedStatus status = tFixedStatus::make();
  // Eight bytes become six wide characters: the two-byte sequences C3 BC and C3 9F turn into 0xFC
  // and 0xDF, and the NUL and the "x" behind it are converted like the rest.
  qxstd::string narrow = make("gr\xC3\xBC\xC3\x9F\0x"s);
  qxstd::wstring wide;
  EXPECT_TRUE(nString::localeToWide(narrow, wide, status));
  EXPECT_EQ(text(wide), L"gr\xFC\xDF\0x"s);

  qxstd::wstring checked;
  EXPECT_TRUE(nString::localeToWideChecked(narrow, checked, 1252, status));  // the code page is not used
  EXPECT_EQ(text(checked), text(wide));

  qxstd::string back;
  EXPECT_TRUE(nString::wideToNarrowChecked(wide, back, 0, status));
  EXPECT_EQ(text(back), text(narrow));

  // In a UTF-8 locale the text is already in its target form, so the bytes must come out
  // unchanged.
  qxstd::string utf8;
  EXPECT_TRUE(nString::localeToUtf8(narrow, utf8, status));
  EXPECT_EQ(text(utf8), text(narrow));
  EXPECT_EQ(status.code, 0);
}

TEST(StringConversions, LocaleTextThatCannotConvertKeepsTheOutput) {
  qxtest::tLocaleScope locale("C");
  // The byte 0xE9 lies outside ASCII and must count as unconvertible in the C locale. The three
  // good characters before it must not reach the output either.
  qxstd::string narrow = make("caf\xE9"s);
  qxstd::wstring wide = make(std::wstring(L"old"));
  qxstd::string utf8 = make("old"s);
  tFixedStatus status = tFixedStatus::make();
  EXPECT_FALSE(nString::localeToWide(narrow, wide, status));
  EXPECT_EQ(status.code, qxrt::kTextNotConvertible);
  // Each call gets a fresh status, so each code is known to come from its own call and not from
  // the one before.
  tFixedStatus second = tFixedStatus::make();
  EXPECT_FALSE(nString::localeToUtf8(narrow, utf8, second));
  EXPECT_EQ(second.code, qxrt::kTextNotConvertible);
  EXPECT_EQ(text(wide), L"old");
  EXPECT_EQ(text(utf8), "old");

  qxstd::wstring unconvertible = make(std::wstring(L"\x20AC"));
  tFixedStatus third = tFixedStatus::make();
  EXPECT_FALSE(nString::wideToNarrowChecked(unconvertible, utf8, 0, third));
  EXPECT_EQ(third.code, qxrt::kTextNotConvertible);
}

// A text for the user is never lost to the locale: what the locale cannot
// encode comes out as UTF-8, everything else as the locale gives it.
TEST(StringConversions, UserTextIsTheLocalesOrItsUtf8) {
  // The last row holds 0x200000, one more than the 0x1FFFFF that the 21 payload bits of a
  // four-byte sequence can carry, so UTF-8 cannot take over where the locale fails.
  const struct {
    const char* locale;
    std::wstring input;
    std::string output;  // "old": the output keeps its text
    int64_t code;
  } cases[] = {
      {"C", L"plain \x7F", "plain \x7F", 0},
      {"C", L"r\xE9ussi\0 \x20AC"s, "r\xC3\xA9ussi\0 \xE2\x82\xAC"s, 0},
      {"C", L"\x5C5E\x6027 ID", "\xE5\xB1\x9E\xE6\x80\xA7 ID", 0},
      {"C.UTF-8", L"r\xE9ussi \x20AC", "r\xC3\xA9ussi \xE2\x82\xAC", 0},
      {"C.UTF-8", L"", "", 0},
      // Beyond UTF-8 as well: nothing to give.
      {"C", L"a\x200000", "old", qxrt::kTextNotConvertible},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.output) + " in " + c.locale);
    // The locale has to be in place before the conversion runs, because the rows differ in it:
    // 0x20AC needs the UTF-8 fallback under "C" but not under "C.UTF-8".
    qxtest::tLocaleScope locale(c.locale);
    ASSERT_TRUE(locale.active());
    qxstd::string out = make("old"s);
    tFixedStatus status = tFixedStatus::make();
    EXPECT_EQ(nString::wideToNarrowOrUtf8(make(c.input), out, 0, status), c.code == 0);
    EXPECT_EQ(text(out), c.output);
    EXPECT_EQ(status.code, c.code);
  }
  // A status that already holds an error: nothing happens.
  qxtest::tLocaleScope locale("C");
  tFixedStatus failed = tFixedStatus::make();
  failed.setCode(-1, "x", "y", 1);
  qxstd::string out = make("old"s);
  // With a status free of errors this text would come out as UTF-8, so the untouched "old" shows
  // that the held error stopped the call.
  EXPECT_FALSE(nString::wideToNarrowOrUtf8(make(std::wstring(L"\xE9")), out, 0, failed));
  EXPECT_EQ(text(out), "old");
  EXPECT_EQ(failed.code, -1);
}

// The way back: the locale's text, else UTF-8, else the old text stays.
TEST(StringConversions, UserTextIsReadInTheLocaleOrAsUtf8) {
  // The lone 0xE9 fails as UTF-8 too: its bits 1110 1001 announce a three-byte sequence, but the
  // "u" that follows is no continuation byte. Both locales therefore end in the same error.
  const struct {
    const char* locale;
    std::string input;
    std::wstring output;  // L"old": the output keeps its text
    int64_t code;
  } cases[] = {
      {"C", "plain", L"plain", 0},
      {"C", "r\xC3\xA9ussi\0 \xE2\x82\xAC"s, L"r\xE9ussi\0 \x20AC"s, 0},
      {"C.UTF-8", "r\xC3\xA9ussi", L"r\xE9ussi", 0},
      {"C", "r\xE9ussi", L"old", qxrt::kTextNotConvertible},
      {"C.UTF-8", "r\xE9ussi", L"old", qxrt::kTextNotConvertible},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.input) + " in " + c.locale);
    qxtest::tLocaleScope locale(c.locale);
    ASSERT_TRUE(locale.active());
    qxstd::wstring out = make(std::wstring(L"old"));
    tFixedStatus status = tFixedStatus::make();
    EXPECT_EQ(nString::localeOrUtf8ToWide(make(c.input), out, status), c.code == 0);
    EXPECT_EQ(text(out), c.output);
    EXPECT_EQ(status.code, c.code);
  }
}

TEST(StringConversions, StripTrailingNulRemovesOneAndReportsAFailedGrowth) {
  tFixedStatus status = tFixedStatus::make();
  // Four characters go in and three come out: only the last NUL is removed, the one before it
  // stays as text.
  qxstd::string s = make("ab\0\0"s);
  nString::stripTrailingNul(s, status);
  EXPECT_EQ(text(s), "ab\0"s);
  // Without a NUL at the end there is nothing to remove, and the text stays whole.
  qxstd::wstring w = make(std::wstring(L"ab"));
  nString::stripTrailingNul(w, status);
  EXPECT_EQ(text(w), L"ab");
  EXPECT_EQ(status.code, 0);

  // 500 characters do not fit in the storage of a two-character string, so assign must allocate,
  // and the first allocation after arming is refused.
  std::wstring big(500, L'x');
  qxpalu_test::failAllocation(1);
  EXPECT_FALSE(w.assign(big.c_str()));
  qxpalu_test::disarm();
  // Allocation works again by now, so the error can only come from what the string remembers of
  // its failed growth. The call passes that on to the status.
  nString::stripTrailingNul(w, status);
  EXPECT_EQ(status.code, qxrt::kStatus2MemoryFull);
}

TEST(NarrowToWide, WidensEachByteAsASignedValue) {
  // A byte is widened by its signed value, not decoded: 0xE9 is 233, and 233 - 256 gives -23. In
  // terminated mode the terminator needs room but is not counted, so "abc" with a capacity of 3
  // yields two characters, a NUL and the count 2.
  const struct {
    std::string input;
    nString::tConversionMode mode;
    size_t capacity;  // SIZE_MAX: count only
    std::wstring buffer;
    size_t count;
    int64_t code;
  } cases[] = {
      {"\xE9", kCounted, 1, std::wstring(1, static_cast<wchar_t>(-23)), 1, 0},
      {"a\0b"s, kCounted, SIZE_MAX, L"", 3, 0},
      {"a\0b"s, kCounted, 3, L"a\0b"s, 3, 0},
      {"abc", kCounted, 2, L"ab", 2, qxrt::kBufferTooShort},
      {"ab\0c"s, kTerminated, SIZE_MAX, L"", 2, 0},
      {"ab\0c"s, kTerminated, 4, L"ab\0~"s, 2, 0},
      {"abc", kTerminated, 3, L"ab\0"s, 2, qxrt::kBufferTooShort},  // no room for the terminator
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.input));
    // The filler shows which cells were left alone: "ab\0c" in terminated mode writes three of its
    // four cells, and the last keeps its "~".
    std::wstring buffer(c.capacity == SIZE_MAX ? 0 : c.capacity, L'~');
    tFixedStatus status = tFixedStatus::make();
    // A null buffer with capacity 0 asks for the count alone and is no error, although nothing
    // would fit.
    size_t count =
        nString::narrowToWideBuffer(c.input.data(), c.input.size(), c.capacity == SIZE_MAX ? nullptr : buffer.data(),
                                    c.capacity == SIZE_MAX ? 0 : c.capacity, status, c.mode);
    EXPECT_EQ(buffer, c.buffer);
    EXPECT_EQ(count, c.count);
    EXPECT_EQ(status.code, c.code);
  }

  tFixedStatus status = tFixedStatus::make();
  qxstd::wstring wide;
  // Three characters: 0xFF becomes -1, and the NUL does not end the text.
  EXPECT_TRUE(nString::narrowToWide(make("\xFF\0A"s), wide, status));
  EXPECT_EQ(text(wide), (std::wstring{static_cast<wchar_t>(-1), L'\0', L'A'}));
  // The length covers all four characters, but terminated mode stops at the NUL. The result
  // replaces the earlier text in wide.
  EXPECT_TRUE(nString::narrowToWideString("xy\0z", 4, wide, status, kTerminated));
  EXPECT_EQ(text(wide), L"xy");
}

// Every refused allocation ends in the growth code of the standard strings,
// or in -52000 for the wide scratch buffer, and leaves the output as it was.
TEST(StringConversions, RefusedAllocationsKeepTheOldOutput) {
  qxtest::tLocaleScope locale("C.UTF-8");
  ASSERT_TRUE(locale.active());
  std::string long8;
  for (int i = 0; i < 1500; ++i) long8 += "\xC3\xA9";  // past the scratch area's 1024 characters
  qxtest::sweepAllocationFailures(
      [&](qxtest::tFailPoint& fail) {
        qxstd::string input = make(long8);
        qxstd::wstring wide = make(std::wstring(L"old"));
        qxstd::string utf8 = make("old"s);
        tFixedStatus status = tFixedStatus::make();
        // The texts above are built before arming, so only the two conversions meet a refused
        // allocation.
        fail.arm();
        nString::utf8ToWideString(input.data(), input.size(), wide, status, kTerminated);
        nString::localeToUtf8(input, utf8, status);
        fail.disarm();
        if (status.code != 0) {
          // Both calls share one status, so the code does not tell which of them failed. If the
          // first did, wide is still "old"; if the second did, wide already holds its 1500
          // characters. In both cases utf8 must be unchanged.
          EXPECT_TRUE(text(wide) == L"old" || wide.size() == 1500);
          EXPECT_EQ(text(utf8), "old");
        } else {
          EXPECT_EQ(text(utf8), long8);
        }
        return static_cast<int32_t>(status.code);
      },
      {qxrt::kStatus2MemoryFull, qxrt::kMemoryFull});
}

}  // namespace
