// The plug-in's entry points: pointer checks, the component record written
// field by field, the dictionary header and the version strings.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "pluginFixture.h"
#include "qxneutral/guidText.h"
#include "qxrt/versionTexts.h"

namespace {

using qxsldd_test::tPlugin;

// Storage order of the GUID: the first three groups of the text are byte-reversed, so ee726c41
// becomes 41 6C 72 EE and 34db becomes DB 34, while the last eight bytes stay in text order.
constexpr uint8_t kComponentGuidBytes[16] = {0x41, 0x6C, 0x72, 0xEE, 0xDB, 0x34, 0xDB, 0xFC,
                                             0x97, 0x46, 0x56, 0x29, 0x1E, 0xD3, 0xF4, 0x3F};

TEST(GuidText, ConvertsTheComponentGuidToItsStorageBytes) {
  // Declaring the result constexpr also requires the conversion to run at compile time; otherwise
  // the test wouldn't build.
  constexpr qxneutral::tGuidBytes converted = qxneutral::guidFromText("ee726c41-34db-fcdb-9746-56291ed3f43f");
  EXPECT_EQ(std::memcmp(converted.bytes, kComponentGuidBytes, 16), 0);
  // Upper-case hex digits must give the same bytes.
  constexpr qxneutral::tGuidBytes upper = qxneutral::guidFromText("EE726C41-34DB-FCDB-9746-56291ED3F43F");
  EXPECT_EQ(std::memcmp(upper.bytes, kComponentGuidBytes, 16), 0);
}

// "nQXVersion_Comments=YYYY/MM/DD hh:mm:ss, <build type>".
bool isBuildStamp(const std::string& text) {
  // Accepts a text only if its length, prefix, date layout and build type all match.
  const std::string prefix = "nQXVersion_Comments=";
  // Each d stands for one decimal digit, and the other characters must appear as written.
  const std::string shape = "dddd/dd/dd dd:dd:dd, ";
  // The exact length is settled first, so the indexing below stays inside the text.
  if (text.size() != prefix.size() + shape.size() + std::strlen(QX_BUILD_TYPE)) return false;
  if (text.compare(0, prefix.size(), prefix) != 0) return false;
  for (std::size_t i = 0; i < shape.size(); ++i) {
    const char c = text[prefix.size() + i];
    if (shape[i] == 'd' ? (c < '0' || c > '9') : c != shape[i]) return false;
  }
  // Month and day start at offsets 5 and 8 of the stamp. The loop has already proved these
  // characters to be digits, so std::stoi can't throw.
  const int month = std::stoi(text.substr(prefix.size() + 5, 2));
  const int day = std::stoi(text.substr(prefix.size() + 8, 2));
  return month >= 1 && month <= 12 && day >= 1 && day <= 31 &&
         text.compare(prefix.size() + shape.size(), std::string::npos, QX_BUILD_TYPE) == 0;
}

class Exports : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(plugin.ready()); }
  tPlugin plugin;
};

TEST_F(Exports, ComponentCountAndInfoCheckTheirPointersAndWriteNothingOnFailure) {
  // An arbitrary value that no successful call stores, which makes an untouched output
  // recognisable.
  constexpr int32_t kCanary = 0x13572468;
  int32_t count = kCanary;
  EXPECT_EQ(plugin.getComponentInfoCount(nullptr), kOzsFail);
  EXPECT_EQ(plugin.getComponentInfoCount(&count), kOzsOK);
  EXPECT_EQ(count, 1);

  enum tPointer { kNull, kValid };
  // guid, version and name say whether a real pointer or null is passed. The cases show that only
  // index 0 exists, that guid and version are required, and that name may be null.
  struct tCase {
    int32_t index;
    tPointer guid, version, name;
    int32_t result;
  };
  const tCase cases[] = {
      {0, kValid, kValid, kValid, kOzsOK},   {0, kValid, kValid, kNull, kOzsOK},
      {1, kValid, kValid, kValid, kOzsFail}, {-1, kValid, kValid, kValid, kOzsFail},
      {0, kNull, kValid, kValid, kOzsFail},  {0, kValid, kNull, kValid, kOzsFail},
      {0, kNull, kNull, kNull, kOzsFail},    {1, kValid, kNull, kNull, kOzsFail},
  };
  // Twice, so that repeated and reordered calls must answer alike.
  for (int round = 0; round < 2; ++round) {
    for (std::size_t i = 0; i < std::size(cases); ++i) {
      // The second round runs from the last case to the first, so failures come before successes
      // and a result remembered from an earlier call would show.
      const tCase& c = cases[round == 0 ? i : std::size(cases) - 1 - i];
      SCOPED_TRACE("index " + std::to_string(c.index) + " guid " + std::to_string(c.guid) + " version " +
                   std::to_string(c.version) + " name " + std::to_string(c.name));
      OzsGUID guid;
      std::memset(guid.bytes, 0xCC, 16);
      int32_t version = kCanary;
      wchar_t name[4] = {L'x', L'y', L'z', L'\0'};
      const int32_t result =
          plugin.getComponentInfo(c.index, c.guid == kValid ? &guid : nullptr, c.version == kValid ? &version : nullptr,
                                  c.name == kValid ? name : nullptr);
      EXPECT_EQ(result, c.result);
      const bool written = result == kOzsOK;
      // Checks both directions at once: the component's bytes must be there after success and must
      // not be there after failure.
      EXPECT_EQ(std::memcmp(guid.bytes, kComponentGuidBytes, 16) == 0, written);
      // 0x37 is 55, so this is the 22.5.0f55 of the version strings.
      EXPECT_EQ(version, written ? 0x1650C037 : kCanary);
      EXPECT_EQ(name[0], written && c.name == kValid ? L'\0' : L'x');
      EXPECT_EQ(name[1], L'y') << "only the first character becomes the terminator";
    }
  }
}

TEST_F(Exports, TheComponentRecordGetsItsFieldsAndKeepsEveryOtherByte) {
  EXPECT_EQ(plugin.getAsComponent(nullptr), kOzsPointer);
  // One fill value isn't enough: 0x00 would hide a null or zero field that was never written, and
  // 0xFF would hide a missing -1 at offset 96.
  for (uint8_t canary : {0x00, 0xA5, 0xFF}) {
    SCOPED_TRACE(int(canary));
    ComponentRecord record;
    std::memset(&record, canary, sizeof record);
    ASSERT_EQ(plugin.getAsComponent(&record), kOzsOK);
    const auto* bytes = reinterpret_cast<const uint8_t*>(&record);

    std::vector<uint8_t> expected(sizeof record, canary);
    // Lays the expected fields over the canary at fixed offsets. What isn't put, bytes 4 to 7, 48
    // to 55, 60 to 63, 84 to 87 and those from 100 on, must keep the canary.
    auto put = [&](std::size_t offset, const void* value, std::size_t size) {
      std::memcpy(expected.data() + offset, value, size);
    };
    const int32_t two = 2, zero32 = 0, minusOne = -1;
    const uint32_t version = 0x1650C037;
    const void* null = nullptr;
    put(0, &two, 4);
    put(8, &null, 8);
    put(16, kComponentGuidBytes, 16);
    put(32, &null, 8);
    put(40, &null, 8);
    put(56, &version, 4);
    put(64, &null, 8);
    put(72, &null, 8);
    put(80, &zero32, 4);
    put(88, &null, 8);
    put(96, &minusOne, 4);
    // Gaps count as well, so clearing the whole record before filling it would fail.
    for (std::size_t i = 0; i < sizeof record; ++i) EXPECT_EQ(bytes[i], expected[i]) << "byte " << i;
  }
}

TEST_F(Exports, OneComponentGuidInInfoRecordAndDictionaryHeader) {
  OzsGUID fromInfo{};
  int32_t version = 0;
  ASSERT_EQ(plugin.getComponentInfo(0, &fromInfo, &version, nullptr), kOzsOK);
  ComponentRecord record{};
  ASSERT_EQ(plugin.getAsComponent(&record), kOzsOK);
  const DataDictionary* dictionary = nullptr;
  // A null argument gives kOzsPointer here and in getAsComponent, whereas getComponentInfo and
  // getComponentInfoCount answer kOzsFail.
  EXPECT_EQ(plugin.getDictionary(nullptr), kOzsPointer);
  ASSERT_EQ(plugin.getDictionary(&dictionary), kOzsOK);
  ASSERT_NE(dictionary, nullptr);
  EXPECT_EQ(dictionary, plugin.dictionary) << "one constant dictionary";

  EXPECT_EQ(std::memcmp(fromInfo.bytes, kComponentGuidBytes, 16), 0);
  EXPECT_EQ(record.guid, fromInfo);
  EXPECT_EQ(dictionary->header->guid, fromInfo);
  for (uint8_t b : dictionary->header->zero) EXPECT_EQ(b, 0);
}

TEST_F(Exports, NineVersionStringsThenNull) {
  const char* const* strings = plugin.getVersionStrings();
  ASSERT_NE(strings, nullptr);
  // These are entries 2 to 7. Entries 0 and 1 come from build macros and entry 8 holds the build
  // time, so they are checked separately.
  const char* const kExact[] = {
      "nQXVersion_ProductName=QXSLDD",
      "nQXVersion_OriginalFilename=libqxsldd.so.22.5.0",
      "nQXVersion_FileDescription=QX Scan List DMM Data Dictionary",
      "nQXVersion_ProductVersion=22.5.0f55",
      "nQXVersion_FileVersion=22.5.0f55",
      "nQXVersion_InternalName=QXSLDD 22.5.0f55",
  };
  for (int i = 0; i < 9; ++i) ASSERT_NE(strings[i], nullptr) << i;
  // The null entry ends the table; a reader without a count depends on it.
  EXPECT_EQ(strings[9], nullptr);
  EXPECT_STREQ(strings[0], "nQXVersion_CompanyName=" QX_VERSION_COMPANY_NAME);
  EXPECT_STREQ(strings[1], "nQXVersion_LegalCopyright=" QX_VERSION_LEGAL_COPYRIGHT);
  for (int i = 0; i < 6; ++i) EXPECT_STREQ(strings[2 + i], kExact[i]);
  EXPECT_TRUE(isBuildStamp(strings[8])) << strings[8];
  // A repeated call returns the same table, not a new copy.
  EXPECT_EQ(plugin.getVersionStrings(), strings);
}

}  // namespace
