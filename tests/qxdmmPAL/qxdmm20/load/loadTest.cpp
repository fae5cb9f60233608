// Loading and unloading libqxdmm20 at run time: its package events, the
// dependency check they run and the version comparison it exports. This
// program does not link the library.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qxmdbg/testing.h"
#include "qxpalu/testing.h"
#include "qxpalu/tSSVersion.h"

namespace {

constexpr const char* kLibraryName = "libqxdmm20.so.22.5.0";

std::vector<int32_t> eventNumbers() {
  std::vector<int32_t> numbers;
  for (const auto& e : qxpalu_test::packageEvents()) {
    if (e.libraryName == kLibraryName) numbers.push_back(e.event);
  }
  return numbers;
}

TEST(Load, LogsThePackageEventsInOrder) {
  qxpalu_test::clearPackageRecords();
  nQXMDBG100::testing::tCheckCapture checks;
  void* library = dlopen(QXDMM20_PATH, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << dlerror();
  EXPECT_EQ(eventNumbers(), (std::vector<int32_t>{0, 2}));
  for (const auto& e : qxpalu_test::packageEvents()) {
    if (e.libraryName == kLibraryName) {
      EXPECT_EQ(e.hookName, "ssMain");
    }
  }
  EXPECT_TRUE(checks.checks().empty()) << "the installed status library satisfies the driver";
  ASSERT_EQ(dlclose(library), 0);
  EXPECT_EQ(eventNumbers(), (std::vector<int32_t>{0, 2, 3, 1}));
  EXPECT_TRUE(qxpalu_test::packageLoadStatuses().empty());
}

// A status library outside the range the driver needs is traced as a warning
// while the library loads; the load goes on.
TEST(Load, AnOutdatedStatusLibraryIsOnlyAWarning) {
  qxpalu_test::clearPackageRecords();
  nQXMDBG100::testing::setVersionRange(0x01204001, 0x01000000);
  nQXMDBG100::testing::tCheckCapture checks;
  void* library = dlopen(QXDMM20_PATH, RTLD_NOW | RTLD_LOCAL);
  nQXMDBG100::testing::resetVersionRange();
  ASSERT_NE(library, nullptr) << dlerror();
  const auto captured = checks.checks();
  ASSERT_EQ(captured.size(), 1u);
  EXPECT_EQ(captured[0].component, "qxdmm20");
  EXPECT_EQ(captured[0].message, "version check against dependency 'qxmdbg' failed with status = -50252");
  EXPECT_EQ(eventNumbers(), (std::vector<int32_t>{0, 2}));
  EXPECT_TRUE(qxpalu_test::packageLoadStatuses().empty());
  ASSERT_EQ(dlclose(library), 0);
}

// Every entry the plug-in and the users resolve by name.
TEST(Load, ResolvesEveryExport) {
  void* library = dlopen(QXDMM20_PATH, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << dlerror();
  const char* const names[] = {
      "qxdmm20_IviInit",
      "qxdmm20_IviClose",
      "qxdmm20_G50AControl",
      "qxDMM_GetErrorSLE",
      "qxDMM_GetLCStuff",
      "qxDMM_CustomLoader",
      "_ZN9nQXDMM22020qxDMM_ReadFilterDataEjidiPd",
      "_ZN9nQXDMM22021qxDMM_WriteFilterDataEjidiPKd",
      "_ZN9nQXDMM22018qxDMM_ReadCompDataEjiPdPiS1_S1_",
      "_ZN9nQXDMM22019qxDMM_WriteCompDataEjiPKd",
      "_ZN9nQXDMM22027qxDMM_GetResolutionInDigitsEjjjdPd",
      "_ZN9nQXDMM22034qxDMM_GetResolutionInAbsoluteUnitsEjjjdPd",
      "_ZN9nQXDMM22014compareVersionERK10tSSVersionS2_RiPKc",
  };
  for (const char* name : names) {
    EXPECT_NE(dlsym(library, name), nullptr) << name;
  }
  ASSERT_EQ(dlclose(library), 0);
}

using tCompareVersion = void (*)(const tSSVersion&, const tSSVersion&, int32_t&, const char*);

TEST(Load, CompareVersionChecksTheDesiredRange) {
  void* library = dlopen(QXDMM20_PATH, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << dlerror();
  auto compare = reinterpret_cast<tCompareVersion>(
      dlsym(library, "_ZN9nQXDMM22014compareVersionERK10tSSVersionS2_RiPKc"));
  ASSERT_NE(compare, nullptr) << dlerror();
  struct tCase {
    uint32_t newest;
    uint32_t oldest;
    int32_t result;
    size_t warnings;
  };
  const tCase cases[] = {
      {0x1650C03A, 0x02008000, 0, 0},
      {0x1650C03B, 0x1650C03B, -50252, 1},
      {0x1650C03A, 0x1650C03B, -50000, 1},
      {0x02007FFF, 0x01000000, -50253, 1},
  };
  for (const tCase& c : cases) {
    nQXMDBG100::testing::tCheckCapture checks;
    int32_t status = 0;
    compare(tSSVersion(c.newest), tSSVersion(c.oldest), status, "test");
    EXPECT_EQ(status, c.result) << std::hex << c.newest << " " << c.oldest;
    EXPECT_EQ(checks.checks().size(), c.warnings);
  }
  ASSERT_EQ(dlclose(library), 0);
}

}  // namespace
