#pragma once
// Texts every version-string list of the project shares: the company and the
// legal notice, and the build stamp of the "nQXVersion_Comments" entry. Header
// only, so that libraries without the runtime can use it too.

#include <cstddef>

#define QX_VERSION_COMPANY_NAME "Quorvex"
#define QX_VERSION_LEGAL_COPYRIGHT "Copyright Quorvex. All rights reserved."

namespace qxrt {

// A text built at compile time, with its terminating zero.
template <std::size_t N>
struct tFixedText {
  char text[N] = {};
  static constexpr std::size_t kLength = N - 1;
};

template <std::size_t... N>
consteval auto joinTexts(const char (&... parts)[N]) {
  tFixedText<(N + ... + 0) - sizeof...(N) + 1> joined;
  std::size_t at = 0;
  (
      [&] {
        for (std::size_t i = 0; i + 1 < N; ++i) joined.text[at++] = parts[i];
      }(),
      ...);
  return joined;
}

// "YYYY/MM/DD hh:mm:ss" from the compiler's __DATE__ ("Mmm dd yyyy", the day
// padded with a blank) and __TIME__ ("hh:mm:ss").
consteval tFixedText<20> buildDateTime(const char (&date)[12], const char (&time)[9]) {
  constexpr const char* kMonths = "JanFebMarAprMayJunJulAugSepOctNovDec";
  int month = 0;
  for (int m = 0; m < 12; ++m) {
    if (date[0] == kMonths[3 * m] && date[1] == kMonths[3 * m + 1] && date[2] == kMonths[3 * m + 2]) month = m + 1;
  }
  if (month == 0) throw "unknown month in __DATE__";
  tFixedText<20> stamp;
  const char digits[] = {date[7],
                         date[8],
                         date[9],
                         date[10],
                         '/',
                         static_cast<char>('0' + month / 10),
                         static_cast<char>('0' + month % 10),
                         '/',
                         date[4] == ' ' ? '0' : date[4],
                         date[5],
                         ' '};
  for (std::size_t i = 0; i < sizeof digits; ++i) stamp.text[i] = digits[i];
  for (std::size_t i = 0; i < 8; ++i) stamp.text[11 + i] = time[i];
  return stamp;
}

}  // namespace qxrt
