/*
 * Checks the data acquisition error table row by row and through the engine's own lookup,
 * Ivi_GetStringFromTable. The first test covers layout, unique codes and the form of the texts,
 * the second compares chosen codes with their wording.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <string>

#include "qxivi/engine.h"
#include "qxmsg/daqErrorTable.h"

namespace {

TEST(DaqErrorTable, RowsInEngineLayoutWithUniqueCodesAndNamedTexts) {
  std::set<ViInt32> codes;
  for (size_t i = 0; i < kDaqErrorTableRows; ++i) {
    const IviStringValueEntry& row = kDaqErrorTable[i];
    ASSERT_NE(row.string, nullptr) << i;
    EXPECT_TRUE(codes.insert(row.value).second) << row.value;
    ViConstString found = nullptr;
    EXPECT_EQ(Ivi_GetStringFromTable(kDaqErrorTable, row.value, &found), VI_SUCCESS);
    // Compares addresses, not characters: the lookup must hand back the pointer of this very row,
    // which also needs the code to be unique.
    EXPECT_EQ(found, row.string);
    // Row 0 is the plain "No error." and has no symbolic name, so the form checks start at row 1.
    if (i == 0) continue;
    // "<symbolic name>: <one sentence>."
    std::string text = row.string;
    size_t colon = text.find(": ");
    ASSERT_NE(colon, std::string::npos) << text;
    std::string name = text.substr(0, colon);
    for (char c : name) EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c))) << text;
    // In "badDeviceError: The device is invalid." the colon is at 14, so index 16 holds the
    // sentence's first letter.
    EXPECT_TRUE(std::isupper(static_cast<unsigned char>(text[colon + 2]))) << text;
    EXPECT_EQ(text.back(), '.') << text;
    EXPECT_LT(row.value, -10000) << text;
    EXPECT_GT(row.value, -11000) << text;
  }
  // The row after the last counted one has a null string and ends the table.
  EXPECT_EQ(kDaqErrorTable[kDaqErrorTableRows].string, nullptr);
  EXPECT_EQ(codes.size(), kDaqErrorTableRows);

  EXPECT_EQ(kDaqErrorTable[0].value, 0);
  EXPECT_STREQ(kDaqErrorTable[0].string, "No error.");
  ViConstString found = nullptr;
  // This code lies within the allowed range but has no row.
  EXPECT_EQ(Ivi_GetStringFromTable(kDaqErrorTable, -10999, &found), IVI_ERROR_INVALID_VALUE);
}

TEST(DaqErrorTable, GivenDescriptionsAndRepeatedNames) {
  const struct {
    ViInt32 code;
    const char* text;
  } rows[] = {
      {-10003, "invalidValueError: The value of a numeric parameter is invalid."},
      {-10005, "badDeviceError: The device is invalid."},
      {-10800, "timeOutError: The operation could not complete within the time limit."},
      {-10007, "badChanError: The channel is invalid."},
      {-10943, "chassisLockupError: The chassis locked up."},
  };
  for (const auto& r : rows) {
    ViConstString found = nullptr;
    ASSERT_EQ(Ivi_GetStringFromTable(kDaqErrorTable, r.code, &found), VI_SUCCESS);
    EXPECT_STREQ(found, r.text);
  }
  // A name that stands at several codes has one sentence.
  for (const std::initializer_list<ViInt32>& same :
       {std::initializer_list<ViInt32>{-10150, -10151, -10801},
        std::initializer_list<ViInt32>{-10390, -10391, -10392, -10393, -10394}}) {
    ViConstString first = nullptr;
    Ivi_GetStringFromTable(kDaqErrorTable, *same.begin(), &first);
    for (ViInt32 code : same) {
      ViConstString found = nullptr;
      ASSERT_EQ(Ivi_GetStringFromTable(kDaqErrorTable, code, &found), VI_SUCCESS);
      EXPECT_STREQ(found, first);
    }
  }
}

}  // namespace
