/*
 * Keeps one language name that a test sets and two exported C functions serve to a driver, one
 * copying it out and one comparing such texts.
 */
#include "hostLanguage.h"

#include <cstdint>
#include <cstring>

#include "processLeftovers.h"

namespace {

std::string& hostLanguage() {
  static std::string name = "English";
  return name;
}

[[maybe_unused]] const bool gHostLanguageWatched =
    qxtest::watchForLeftovers("the host's language", [] { return hostLanguage(); });

}  // namespace

namespace qxtest {

void setHostLanguage(const std::string& name) { hostLanguage() = name; }

}  // namespace qxtest

// The host's functions work on length-prefixed texts: a length byte, then
// the characters.
extern "C" {

// Writes no terminator, so "English" takes eight bytes: 7, then the letters. The name's size must
// fit the length byte.
__attribute__((visibility("default"))) void GetLangStr(unsigned char* buffer) {
  const std::string& name = hostLanguage();
  buffer[0] = static_cast<unsigned char>(name.size());
  std::memcpy(buffer + 1, name.data(), name.size());
}

// Length decides before content, so "Zoo" sorts before "Alpha"; bytes are compared only between
// equal lengths.
__attribute__((visibility("default"))) int32_t PStrCmp(const unsigned char* first, const unsigned char* second) {
  if (first[0] != second[0]) return first[0] < second[0] ? -1 : 1;
  return std::memcmp(first + 1, second + 1, first[0]);
}
}
