/*
 * Checks that the library's version table holds its keyed strings in a fixed order, ends with a
 * null pointer and carries the version and component name set by the build.
 */
#include <gtest/gtest.h>

#include <string>

#include "qxrt/versionStrings.h"
#include "runtimeCopy.h"

namespace {

TEST(VersionStrings, NineKeyedTextsNamingTheLibraryAndVersion) {
  const char* keys[] = {"CompanyName",    "LegalCopyright", "ProductName",  "OriginalFilename", "FileDescription",
                        "ProductVersion", "FileVersion",    "InternalName", "Comments"};
  const char* const* strings = versionStrings();
  // The order of keys is part of the check, and the indexes used below rely on it.
  for (size_t i = 0; i < std::size(keys); ++i) {
    ASSERT_NE(strings[i], nullptr);
    std::string prefix = std::string("nQXVersion_") + keys[i] + "=";
    // rfind with position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(std::string(strings[i]).rfind(prefix, 0), 0u) << strings[i];
  }
  EXPECT_EQ(strings[9], nullptr);
  const std::string version = QX_PROJECT_VERSION;
  EXPECT_EQ(strings[3], "nQXVersion_OriginalFilename=lib" QX_TEST_COMPONENT ".so." + version);
  EXPECT_EQ(strings[5], "nQXVersion_ProductVersion=" + version);
  EXPECT_EQ(strings[6], "nQXVersion_FileVersion=" + version);
  EXPECT_EQ(strings[7], "nQXVersion_InternalName=" QX_TEST_COMPONENT " " + version);
}

}  // namespace
