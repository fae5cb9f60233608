/*
 * Trims white space from both ends of a text with two searches, one from each end, and compares
 * what is left between them.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "qxrt/textScan.h"

namespace {

// The cast is needed because std::isspace is undefined for negative values other than EOF.
bool isSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

TEST(TextScan, FindsTheUntrimmedPart) {
  const struct {
    std::string text;
    std::string trimmed;
  } cases[] = {{"  a b \n", "a b"}, {"abc", "abc"}, {" \t\n", ""}, {"", ""}, {"\nx", "x"}};
  for (const auto& c : cases) {
    const char* begin = c.text.data();
    const char* end = begin + c.text.size();
    // The end is found first and then bounds the search for the start, so a text of spaces alone
    // gives an empty range.
    const char* last = qxrt::findLastNotMatching(begin, end, isSpace);
    const char* first = qxrt::findFirstNotMatching(begin, last, isSpace);
    EXPECT_EQ(std::string(first, last), c.trimmed) << '"' << c.text << '"';
  }
}

}  // namespace
