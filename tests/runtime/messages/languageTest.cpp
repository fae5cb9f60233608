/*
 * Checks the mapping between language indexes, their names and the numbers used by the IVI engine
 * and the translator. Indexes 0 to 5 are valid and 6 stands for an invalid one. Names are looked
 * up in both directions, and the caseless search is repeated under a Turkish thread locale.
 */
#include <gtest/gtest.h>

#include <string>

#include "localeScope.h"
#include "qxerr/Status.h"
#include "qxjson/json.h"
#include "qxmsg/language.h"
#include "qxrt/codes.h"

namespace {

TEST(Languages, NamesOfEveryIndexAndKind) {
  const struct {
    uint32_t index;
    const char* two;
    const char* three;
    const char* name;
    // Indexes 0 to 3 give index + 1; the others, Korean and ChineseS among them, give 1 like
    // English.
    int32_t ivi;
  } rows[] = {
      {0, "en", "eng", "English", 1},  {1, "fr", "fra", "French", 2},  {2, "de", "deu", "German", 3},
      {3, "jp", "jpn", "Japanese", 4}, {4, "ko", "kor", "Korean", 1},  {5, "ch", "chs", "ChineseS", 1},
      {6, "zz", "zzz", "Invalid", 1},  {9, "zz", "zzz", "Invalid", 1}, {0xFFFFFFFF, "zz", "zzz", "Invalid", 1},
  };
  for (const auto& r : rows) {
    EXPECT_STREQ(languageName(r.index, 0), r.two);
    EXPECT_STREQ(languageName(r.index, 1), r.three);
    // An unknown kind gives the three-letter name here, whereas languageFromName finds nothing for
    // an unknown kind.
    EXPECT_STREQ(languageName(r.index, 7), r.three);
    EXPECT_STREQ(languageName(r.index, 2), r.name);
    EXPECT_EQ(ivilanguageOfIndex(static_cast<int32_t>(r.index)), r.ivi) << r.index;
    bool valid = r.index < 6;
    // Index 9 becomes 6 in the first function and 0, English, in the second.
    EXPECT_EQ(clampLanguageIndex(r.index), valid ? r.index : 6u);
    EXPECT_EQ(languageIndexOrEnglish(r.index), valid ? r.index : 0u);
    if (valid) {
      for (int32_t kind : {0, 1, 2}) EXPECT_EQ(languageFromName(languageName(r.index, kind), kind), r.index);
    }
  }
}

// The names are the system's own words: found whatever their case, in the
// calling thread's locale, a Turkish one (whose "I" does not lower to "i")
// among them.
void expectNamesFoundCaselesslyInTheirKindOnly() {
  // A name counts in its own kind alone: "de" is not found as a three-letter name, where German is
  // "deu". The whole text must match, so "engl" and "englishx" both give 6.
  const struct {
    const char* text;
    int32_t kind;
    uint32_t index;
  } cases[] = {
      {"GERMAN", 2, 2},   {"de", 1, 6},  {"jp", 0, 3}, {"Fra", 1, 1},      {"chineses", 2, 5}, {"CHINESES", 2, 5},
      {"JPN", 1, 3},      {"zz", 0, 6},  {"en", 3, 6}, {"en", -1, 6},      {"", 0, 6},         {"englishx", 2, 6},
      {"engl", 2, 6},
  };
  for (const auto& c : cases) EXPECT_EQ(languageFromName(c.text, c.kind), c.index) << c.text << " " << c.kind;
  EXPECT_EQ(languageFromName(nullptr, 0), 6u);
}

TEST(Languages, NamesAreFoundCaselesslyInTheirKindOnly) {
  expectNamesFoundCaselesslyInTheirKindOnly();
  qxtest::tThreadLocaleScope turkish(qxtest::kTurkishLocale);
  // Without the Turkish locale the second pass would just repeat the first.
  ASSERT_TRUE(turkish.active()) << qxtest::kTurkishLocale << " is not installed";
  expectNamesFoundCaselesslyInTheirKindOnly();
}

TEST(Languages, TranslatorLanguagesAndTheInvalidOne) {
  for (int32_t index = 0; index < 6; ++index) {
    qxerr::Status status;
    // Unlike the IVI numbers, all six languages have their own translator number.
    EXPECT_EQ(languageToXlatorLanguage(index, status), index + 1);
    EXPECT_EQ(status.code, 0);
  }
  // An invalid index still yields a usable language, 1, and the status reports the error with the
  // index in its JSON detail.
  for (int32_t index : {6, -1, 42}) {
    qxerr::Status status;
    EXPECT_EQ(languageToXlatorLanguage(index, status), 1);
    EXPECT_EQ(status.code, qxrt::kInvalidParameter);
    ASSERT_NE(status.detail, nullptr);
    EXPECT_NE(std::string(status.detail).find("\"error_constant\":\"qxapalerr_invalidParameter\""), std::string::npos);
    const char* debug = jsonFindMember(status.detail, "qxxlator_debug");
    ASSERT_NE(debug, nullptr);
    size_t length = 0;
    const char* text = jsonGetString(jsonFindMember(debug, "jwerrorsparser"), nullptr, &length, nullptr);
    // The text is taken by its returned length, without relying on a terminator.
    EXPECT_EQ(std::string(text, length), "invalid language");
    EXPECT_EQ(jsonGetInt32(jsonFindMember(debug, "lang"), 0, nullptr), index);
  }
  // An earlier error is kept.
  qxerr::Status status;
  // Index 9 is invalid too, but its error must not replace the -1 already held.
  status.mergeCode(-1);
  EXPECT_EQ(languageToXlatorLanguage(9, status), 1);
  EXPECT_EQ(status.code, -1);
}

}  // namespace
