/*
 * Holds the two case folding functions against the Unicode folding data, parsed here from the text
 * file. Small wrappers turn each result into a vector, so foldings to several code points compare
 * directly with the file's. One test walks whole ranges and expects the file's answer, while the
 * other takes code points outside them and expects no change even though the file folds them.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "qxrt/caseFold.h"

namespace {

// The full foldings (C and F) of the Unicode data, read independently of the
// build's generator.
std::map<uint32_t, std::vector<uint32_t>> readFullFoldings() {
  std::map<uint32_t, std::vector<uint32_t>> foldings;
  std::ifstream file(QX_CASE_FOLDING_FILE);
  std::string line;
  while (std::getline(file, line)) {
    // <code>; <status>; <mapping>; # <name>
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string code, status, mapping;
    std::getline(fields, code, ';');
    std::getline(fields, status, ';');
    std::getline(fields, mapping, ';');
    // The blank after each semicolon stays in the field, hence " C" and " F". The simple (S) and
    // Turkic (T) entries are skipped because they can repeat a code already listed and would
    // overwrite its full folding.
    if (status != " C" && status != " F") continue;
    std::vector<uint32_t> targets;
    std::istringstream hex(mapping);
    std::string word;
    while (hex >> word) targets.push_back(static_cast<uint32_t>(std::stoul(word, nullptr, 16)));
    foldings[static_cast<uint32_t>(std::stoul(code, nullptr, 16))] = targets;
  }
  return foldings;
}

std::vector<uint32_t> foldCodePoint(uint32_t cp) {
  // Three slots hold the longest full folding, such as U+FB03 to f, f, i; n tells how many were
  // written.
  uint32_t out[3] = {};
  int n = caseFoldCodePoint(cp, out);
  return std::vector<uint32_t>(out, out + n);
}

std::vector<uint32_t> foldUtf32(uint32_t cp) {
  char32_t out[3] = {};
  int n = caseFoldUtf32(static_cast<char32_t>(cp), out);
  return std::vector<uint32_t>(out, out + n);
}

TEST(CaseFold, MatchesTheUnicodeDataInEveryFoldedRange) {
  const auto foldings = readFullFoldings();
  // An unreadable file gives an empty map, which would make every code point expect itself, so the
  // test stops here.
  ASSERT_GT(foldings.size(), 1000u) << "cannot read " << QX_CASE_FOLDING_FILE;
  const struct {
    uint32_t first;
    uint32_t last;
  } ranges[] = {{0x0041, 0x0232}, {0x1E00, 0x1E9B}, {0x2160, 0x216F},
                {0x24B6, 0x24CF}, {0xFB00, 0xFB06}, {0xFF21, 0xFF3A}};
  size_t folded = 0;
  for (const auto& range : ranges) {
    for (uint32_t cp = range.first; cp <= range.last; ++cp) {
      auto found = foldings.find(cp);
      // Ranges also contain code points without a folding, such as U+005B, and these must come
      // back as themselves.
      std::vector<uint32_t> expected = found != foldings.end() ? found->second : std::vector<uint32_t>{cp};
      folded += found != foldings.end() ? 1 : 0;
      ASSERT_EQ(foldCodePoint(cp), expected) << std::hex << "U+" << cp;
      ASSERT_EQ(foldUtf32(cp), expected) << std::hex << "U+" << cp;
    }
  }
  EXPECT_GT(folded, 300u);  // the check is not vacuous
}

TEST(CaseFold, EverythingOutsideTheRangesFoldsToItself) {
  // Each of these has a folding in the Unicode data.
  const uint32_t outside[] = {0x0243, 0x0391, 0x03A3, 0x0410, 0x1E9E, 0x2183, 0x2C00, 0x10400, 0x1E900};
  const auto foldings = readFullFoldings();
  for (uint32_t cp : outside) {
    EXPECT_EQ(foldings.count(cp), 1u) << std::hex << cp;
    EXPECT_EQ(foldCodePoint(cp), std::vector<uint32_t>{cp}) << std::hex << cp;
    EXPECT_EQ(foldUtf32(cp), std::vector<uint32_t>{cp}) << std::hex << cp;
  }
  // A value far beyond the last code point, U+10FFFF, must also pass through unchanged.
  EXPECT_EQ(foldCodePoint(0xFFFFFFFFu), std::vector<uint32_t>{0xFFFFFFFFu});
}

}  // namespace
