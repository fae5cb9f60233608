// This program plays the host: it exports the two language functions.
#include <gtest/gtest.h>

#include "hostLanguage.h"
#include "qxmsg/hostLanguage.h"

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
    qxtest::setHostLanguage(c.name);
    EXPECT_EQ(jwLanguageFromHost(), c.index) << c.name;
  }
  qxtest::setHostLanguage("English");
}

}  // namespace
