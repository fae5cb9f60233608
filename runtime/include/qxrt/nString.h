#pragma once
// Conversions between UTF-8, the current locale's multibyte text and wide
// text, reporting into a tFixedStatus. Every operation does nothing when the
// status already holds an error; the first error is kept.
//
// Buffer converters take (input, input length, output or null, output
// capacity, status, mode) and return the number of characters converted, not
// counting a terminator. A null output only counts (the capacity is then
// ignored). In terminated mode the input ends at its first NUL and a NUL is
// written after the output; in counted mode the whole input is converted,
// NULs included, and nothing is added. Codes: -200811 for input that cannot be
// converted, -52019 when the output is too short (the characters that fit are
// written; in terminated mode the output still ends in a NUL when the
// capacity is not 0).
//
// String converters measure, size the output (-50352 when it cannot grow, the
// old text kept) and convert into it; an empty input empties the output.

#include <cstddef>

#include "qxstd/String.h"

struct tFixedStatus;

namespace nString {

enum tConversionMode : int {
  kCounted = 0,
  kTerminated = 1,
};

// The runtime's own codec, for code points up to 0x1FFFFF.
size_t utf8ToWideChecked(const char* input, size_t length, wchar_t* output, size_t capacity, tFixedStatus& status,
                         tConversionMode mode) noexcept;
size_t wideToUtf8Buffer(const wchar_t* input, size_t length, char* output, size_t capacity, tFixedStatus& status,
                        tConversionMode mode) noexcept;

// The current locale's multibyte conversion (mbsnrtowcs, wcsnrtombs).
size_t localeToWideBuffer(const char* input, size_t length, wchar_t* output, size_t capacity, tFixedStatus& status,
                          tConversionMode mode) noexcept;
size_t wideToLocaleBuffer(const wchar_t* input, size_t length, char* output, size_t capacity, tFixedStatus& status,
                          tConversionMode mode) noexcept;

// Widens each byte as a signed 8-bit value: 0xE9 becomes -23.
size_t narrowToWideBuffer(const char* input, size_t length, wchar_t* output, size_t capacity, tFixedStatus& status,
                          tConversionMode mode) noexcept;

bool utf8ToWideString(const char* input, size_t length, qxstd::wstring& output, tFixedStatus& status,
                      tConversionMode mode) noexcept;
bool narrowToWideString(const char* input, size_t length, qxstd::wstring& output, tFixedStatus& status,
                        tConversionMode mode) noexcept;
// The whole string in counted mode.
bool narrowToWide(const qxstd::string& input, qxstd::wstring& output, tFixedStatus& status) noexcept;

// The whole text in counted mode, NULs included. The code page is accepted
// and not used: narrow text is always the current locale's.
bool localeToWideChecked(const qxstd::string& input, qxstd::wstring& output, int codePage,
                         tFixedStatus& status) noexcept;
bool localeToWide(const qxstd::string& input, qxstd::wstring& output, tFixedStatus& status) noexcept;
// localeToWide for a text meant for the user, which comes as UTF-8 where the
// locale cannot encode it (wideToNarrowOrUtf8): a text the locale cannot read
// (-200811) is read as UTF-8.
bool localeOrUtf8ToWide(const qxstd::string& input, qxstd::wstring& output, tFixedStatus& status) noexcept;
bool wideToNarrowChecked(const qxstd::wstring& input, qxstd::string& output, int codePage,
                         tFixedStatus& status) noexcept;
// wideToNarrowChecked for a text meant for the user, which is never lost to
// the locale: a text the locale cannot encode (-200811) comes out as its UTF-8
// bytes, the encoding of the message files and of the translator's texts.
bool wideToNarrowOrUtf8(const qxstd::wstring& input, qxstd::string& output, int codePage,
                        tFixedStatus& status) noexcept;
// The locale text through wide characters into UTF-8 (-52000 when the wide
// scratch buffer cannot be allocated).
bool localeToUtf8(const qxstd::string& input, qxstd::string& output, tFixedStatus& status) noexcept;

// Removes one trailing NUL; -50352 when the string's growth-failed flag is set.
void stripTrailingNul(qxstd::string& text, tFixedStatus& status) noexcept;
void stripTrailingNul(qxstd::wstring& text, tFixedStatus& status) noexcept;

}  // namespace nString
