// This program plays the host: it exports the two language functions.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "qxmsg/hostLanguage.h"

namespace {
std::string gHostLanguage = "English";
}  // namespace

extern "C" {

__attribute__((visibility("default"))) void GetLangStr(unsigned char* buffer) {
  buffer[0] = static_cast<unsigned char>(gHostLanguage.size());
  std::memcpy(buffer + 1, gHostLanguage.data(), gHostLanguage.size());
}

__attribute__((visibility("default"))) int32_t PStrCmp(const unsigned char* first, const unsigned char* second) {
  if (first[0] != second[0]) return first[0] < second[0] ? -1 : 1;
  return std::memcmp(first + 1, second + 1, first[0]);
}
}

namespace {

TEST(HostLanguage, TheHostsNameGivesTheIndex) {
  const struct {
    const char* name;
    int32_t index;
  } cases[] = {
      {"French", 1},  {"German", 2},  {"Japanese", 3}, {"Korean", 4}, {"ChineseS", 5},
      {"English", 0}, {"Klingon", 0}, {"german", 0},   {"", 0},
  };
  for (const auto& c : cases) {
    gHostLanguage = c.name;
    EXPECT_EQ(jwLanguageFromHost(), c.index) << c.name;
  }
  gHostLanguage = "English";
}

}  // namespace
