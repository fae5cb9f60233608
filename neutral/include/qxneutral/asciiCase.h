#pragma once
// Caseless comparison of the system's own words: option names, driver-setup
// tags and values, the tags of the message catalogue, model names. Only the
// ASCII letters are folded, whatever the locale of the process or of the
// calling thread: tolower, strcasecmp and towlower follow the locale, and in
// a Turkish one "I" does not fold to "i" (nor "i" to "I").

#include <cstddef>
#include <string_view>

namespace qxneutral {

// 'A' to 'Z' as 'a' to 'z'; every other character, of any width, as itself.
template <class Char>
constexpr Char foldAsciiLetter(Char c) noexcept {
  return c >= Char('A') && c <= Char('Z') ? static_cast<Char>(c - Char('A') + Char('a')) : c;
}

// Whether the `length` characters at `a` and at `b` are equal, ASCII letters
// folded.
template <class Char>
constexpr bool equalsAsciiCaseless(const Char* a, const Char* b, size_t length) noexcept {
  for (size_t i = 0; i < length; ++i) {
    if (foldAsciiLetter(a[i]) != foldAsciiLetter(b[i])) return false;
  }
  return true;
}

constexpr bool equalsAsciiCaseless(std::string_view a, std::string_view b) noexcept {
  return a.size() == b.size() && equalsAsciiCaseless(a.data(), b.data(), a.size());
}

// Whether `text` begins with `prefix`, ASCII letters folded.
constexpr bool startsWithAsciiCaseless(std::string_view text, std::string_view prefix) noexcept {
  return text.size() >= prefix.size() && equalsAsciiCaseless(text.data(), prefix.data(), prefix.size());
}

}  // namespace qxneutral
