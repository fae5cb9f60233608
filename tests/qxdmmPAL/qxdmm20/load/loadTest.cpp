// Loading and unloading libqxdmm20 at run time: its package events, the
// dependency check they run, what its own step of them sets up, and the
// version comparison it exports. This program does not link the library.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "dataRoot.h"
#include "driverCommon/qxdmmAttributes.h"
#include "driverCommon/qxdmmSublibFuncs.h"
#include "driverSession.h"
#include "eepromSeed.h"
#include "environmentScope.h"
#include "qxmdbg/testing.h"
#include "qxmrl/testing.h"
#include "qxmsg/messageLookup.h"
#include "qxmsrl/testing.h"
#include "qxpalu/library.h"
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

// The library's step of the load event fills the table of analog self-test
// routines, and nothing else does: loaded as the plug-in loads it (the
// platform loader's locator, getFunctionPtrs), its self-test of a device
// that is not simulated measures the analog paths. A quick PXI-V31A test
// reads two points, scripted inside their limits.
TEST(Load, TheLoadAloneSetsUpTheAnalogSelfTest) {
  const qxtest::tEnvironmentScope share("QXDMM_SHARE_DIR", QX_PRODUCT_SHARE_DIR);
  qxmrl_test::reset();
  qxmsrl_test::resetStreams();
  qxtest::installAllFirmware();
  int32_t status = 0;
  iLib* library = libLoad(iLib::tParamLoad{kLibLoadByLocator, "palltp://localhost/qxdmm20", 0}, &status);
  ASSERT_NE(library, nullptr) << libLoadFailureText();
  using tGetFunctionPtrs = const qxdmmSublibFuncs* (*)();
  auto get = reinterpret_cast<tGetFunctionPtrs>(library->getFunctionPointer("getFunctionPtrs", &status));
  ASSERT_NE(get, nullptr);
  const qxdmmSublibFuncs* table = get();
  ASSERT_NE(table, nullptr);
  qxpalu_test::installTestClock(qxpalu_test::tTestClock{});
  {
    const qxtest::tDriverModel& model = qxtest::kV31xModels[qxtest::kModelPxiV31A];
    qxtest::tDriverSession session(model.productNumber, 0x40, false);
    ASSERT_TRUE(session.ready());
    const ViSession vi = session.vi();
    ASSERT_EQ(Ivi_AddAttributeViInt32(vi, kSecmAttrLanguage, "SECM_ATTR_LANGUAGE", 0, 0, nullptr, nullptr, nullptr),
              VI_SUCCESS);
    qxtest::seedLayoutVersion(static_cast<uint32_t>(model.productNumber), session.device());
    ASSERT_EQ(table->iviInit("Dev", VI_FALSE, VI_FALSE, vi), VI_SUCCESS);
    // Path -1 (DC current) and path 14, 0.00025 above it: each point a
    // reading and the status word of the DC-current range, hardware status 0.
    IviRangeTablePtr currents = nullptr;
    ASSERT_EQ(Ivi_GetStoredRangeTablePtr(vi, QXDMM_ATTR_RANGE_DC_CURRENT, &currents), VI_SUCCESS);
    ASSERT_NE(currents, nullptr);
    const uint32_t statusWord = 0xFFFF0000u | static_cast<uint32_t>(currents->rangeValues[0].cmdValue & 0xFF);
    for (const float reading : {0.0f, 0.00025f}) {
      uint32_t word = 0;
      std::memcpy(&word, &reading, sizeof word);
      qxmsrl_test::scriptStreamRead({{word, statusWord}, 0});
    }
    ViInt16 result = -7;
    char message[256] = "";
    EXPECT_EQ(table->selfTest(vi, &result, message), VI_SUCCESS);
    EXPECT_EQ(result, 0);
    EXPECT_STREQ(message, "Self-test passed.");
    EXPECT_EQ(qxmsrl_test::streamReads().size(), 2u) << "the analog paths were measured";
    EXPECT_EQ(table->iviClose(vi), VI_SUCCESS);
  }
  qxpalu_test::removeTestClock();
  libUnload(library, &status);
  EXPECT_EQ(status, 0);
  qxmrl_test::reset();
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
