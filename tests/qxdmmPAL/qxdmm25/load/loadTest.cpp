// Loading and unloading libqxdmm25 at run time: its package events, the
// dependency check they run, its exports and the version comparison; and
// beside libqxdmm20, each library's statuses name its own component. This
// program links neither library.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driverCommon/qxdmmSublibFuncs.h"
#include "qxmdbg/testing.h"
#include "qxpalu/testing.h"
#include "qxpalu/tSSVersion.h"

namespace {

// Compared for exact equality with the name in each package event, so a new version suffix must be
// changed here too; otherwise the filter matches nothing and the event lists come back empty.
constexpr const char* kLibraryName = "libqxdmm25.so.22.5.0";
// Mangled form of nQXDMM220::compareVersion(const tSSVersion&, const tSSVersion&, int32_t&, const
// char*). A changed parameter type changes this string. The return type is not encoded in it, so
// tCompareVersion has to be kept in step by hand.
constexpr const char* kCompareVersion = "_ZN9nQXDMM22014compareVersionERK10tSSVersionS2_RiPKc";

using tCompareVersion = void (*)(const tSSVersion&, const tSSVersion&, int32_t&, const char*);

// Other packages may log events in the same record, so these are filtered out while the logged
// order is kept.
std::vector<int32_t> eventNumbers() {
  std::vector<int32_t> numbers;
  for (const auto& e : qxpalu_test::packageEvents()) {
    if (e.libraryName == kLibraryName) numbers.push_back(e.event);
  }
  return numbers;
}

TEST(Load, LogsThePackageEventsInOrderAndWarnsOfAnOutdatedStatusLibrary) {
  qxpalu_test::clearPackageRecords();
  {
    // The capture has to exist before dlopen, because the dependency check runs while the library
    // loads.
    nQXMDBG100::testing::tCheckCapture checks;
    // RTLD_NOW binds every undefined symbol here, so a missing one fails the load instead of a
    // later call.
    void* library = dlopen(QXDMM25_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    EXPECT_EQ(eventNumbers(), (std::vector<int32_t>{0, 2}));
    for (const auto& e : qxpalu_test::packageEvents()) {
      if (e.libraryName == kLibraryName) {
        EXPECT_EQ(e.hookName, "ssMain");
      }
    }
    EXPECT_TRUE(checks.checks().empty()) << "the installed status library satisfies the driver";
    // The unload events appear when the last reference goes. A handle still held elsewhere in the
    // process would keep the library mapped, and 3 and 1 would not be logged.
    ASSERT_EQ(dlclose(library), 0);
    // The record was not cleared in between, so the list holds the load pair 0, 2 followed by the
    // unload pair 3, 1.
    EXPECT_EQ(eventNumbers(), (std::vector<int32_t>{0, 2, 3, 1}));
  }
  // A status library outside the range the driver needs is only a warning.
  qxpalu_test::clearPackageRecords();
  nQXMDBG100::testing::setVersionRange(0x01204001, 0x01000000);
  nQXMDBG100::testing::tCheckCapture checks;
  void* library = dlopen(QXDMM25_PATH, RTLD_NOW | RTLD_LOCAL);
  // Restored before the first assertion: a failing ASSERT returns from the test at once and would
  // leave the altered range in force for later loads.
  nQXMDBG100::testing::resetVersionRange();
  ASSERT_NE(library, nullptr) << dlerror();
  const auto captured = checks.checks();
  ASSERT_EQ(captured.size(), 1u);
  EXPECT_EQ(captured[0].component, "qxdmm25");
  EXPECT_EQ(captured[0].message, "version check against dependency 'qxmdbg' failed with status = -50252");
  // The same pair as in the satisfied load, so the warning does not cut the load sequence short.
  EXPECT_EQ(eventNumbers(), (std::vector<int32_t>{0, 2}));
  EXPECT_TRUE(qxpalu_test::packageLoadStatuses().empty());
  ASSERT_EQ(dlclose(library), 0);
}

TEST(Load, ResolvesEveryExport) {
  void* library = dlopen(QXDMM25_PATH, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << dlerror();
  const char* const names[] = {
      "qxxlator_GetRegistrations",
      kCompareVersion,
      "_ZN9nQXDMM22017getCurrentVersionERi",
      "_ZN9nQXDMM22026getOldestCompatibleVersionERi",
      "_ZN9nQXDMM22027qxDMM_GetResolutionInDigitsEjjjdPd",
      "_ZN9nQXDMM22034qxDMM_GetResolutionInAbsoluteUnitsEjjjdPd",
      "_ZN9nQXDMM2206tQXGELC1EjRN10nQXMDBG1008tStatus2E",
      "_ZTVN9nQXDMM2206tQXGELE",
      "_ZTIN9nQXDMM2206tQXGELE",
      "_ZN9nQXDMM2207tQXGEL2C1EjRN10nQXMDBG1008tStatus2E",
      "_ZN9nQXDMM2207tQXGEL216actualADCSamplesEPN11nQXSLGEN30016iMeasurementInfoEPKcRN10nQXMDBG1008tStatus2E",
      "_ZN9nQXDMM2206tQXGEL13connectRoutesERN10nQXMDBG1008tStatus2E",
      "_ZTVN9nQXDMM2207tQXGEL2E",
      "_ZTIN9nQXDMM2207tQXGEL2E",
      "_ZTSN9nQXDMM2207tQXGEL2E",
  };
  for (const char* name : names) {
    // EXPECT rather than ASSERT, so one run lists all the missing names.
    EXPECT_NE(dlsym(library, name), nullptr) << name;
  }
  using tVersion = void (*)(int32_t&);
  auto current = reinterpret_cast<tVersion>(dlsym(library, "_ZN9nQXDMM22017getCurrentVersionERi"));
  auto oldest = reinterpret_cast<tVersion>(dlsym(library, "_ZN9nQXDMM22026getOldestCompatibleVersionERi"));
  // Both pointers are called below, so a failed lookup must end the test here.
  ASSERT_NE(current, nullptr);
  ASSERT_NE(oldest, nullptr);
  int32_t version = 0;
  current(version);
  // These two values, current and oldest compatible, are the bounds that
  // CompareVersionChecksTheDesiredRange builds its cases around.
  EXPECT_EQ(static_cast<uint32_t>(version), 0x1650C03Au);
  oldest(version);
  EXPECT_EQ(static_cast<uint32_t>(version), 0x02008000u);
  ASSERT_EQ(dlclose(library), 0);
}

// The driver table and every entry the plug-in and the users resolve by
// name; the configuration reset only through the table. Nothing of the
// capability records or the runtime is exported (the exports ctests check the
// whole list).
TEST(Load, ResolvesTheDriverTableAndItsEntryPoints) {
  void* library = dlopen(QXDMM25_PATH, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << dlerror();
  const char* const entryPoints[] = {
      "IviInit", "IviClose", "reset", "Abort", "Initiate", "ConfigureMeasurement", "FetchMultiPoint",
      "CalculateAccuracy", "SendSoftwareTrigger", "GetErrorMessage", "self_test", "GetMeasurementPeriod", "ReInit",
      "ReadStatus", "FetchWaveform", "SelfCal", "GetCalDateAndTime", "GetCalCount", "GetDevTemp", "GetLastCalTemp",
      "InitExtCal", "CloseExtCal", "CalAdjustGain", "CalAdjustOffset", "CalAdjustMisc", "CalAdjustACFilter",
      "CalAdjustLC", "RestoreLastExtCalConstants", "SetCalPassword", "GetExtCalRecommendedInterval",
      "SetCalUserDefinedInfo", "GetCalUserDefinedInfoMaxSize", "GetCalUserDefinedInfo", "GetSelfCalSupported",
      "DoCompMeasurement", "InternalControl", "ReadWaveform", "ConfigureWaveformAcquisition",
      "CalAdjustLinearization", "VerifyCalibration",
  };
  for (const char* name : entryPoints) {
    // These entries have C names, so the prefix is enough: "Abort" becomes "qxdmm25_Abort", with
    // no mangling.
    const std::string symbol = std::string("qxdmm25_") + name;
    EXPECT_NE(dlsym(library, symbol.c_str()), nullptr) << symbol;
  }
  const char* const others[] = {
      "qxDMM_CustomLoader",
      "_Z32qxDMM_SetIncompleteExtCalAllowedjt",
      "_Z16qxDMM_SetDigiPotjPi",
      "_Z21qxDMM_MeasureCMCanceljPd",
      "_Z17qxDMM_CalCMCanceljPd",
      "_Z19qxDMM_ReadEEPROMF32jjjjjPf",
      "_Z19qxDMM_ReadEEPROMU32jjjjjPj",
      "_Z16qxDMM_GetVersionjiPi",
      "_Z24qxDMM_SetSelfTestVerbosejt",
      "_ZN9nQXDMM22020qxDMM_ReadFilterDataEjidiPd",
      "_ZN9nQXDMM22021qxDMM_WriteFilterDataEjidiPKd",
      "_ZN9nQXDMM22018qxDMM_ReadCompDataEjiPdPiS1_S1_",
      "_ZN9nQXDMM22019qxDMM_WriteCompDataEjiPKd",
  };
  for (const char* name : others) EXPECT_NE(dlsym(library, name), nullptr) << name;
  // Looked up under both its C name and its mangled name, so an export with either linkage would
  // be caught.
  EXPECT_EQ(dlsym(library, "qxdmm25_ResetConfigurationAttributes"), nullptr);
  EXPECT_EQ(dlsym(library, "_ZN9nQXDMM22036qxdmm25_ResetConfigurationAttributesEj"), nullptr);

  using tGetFunctionPtrs = const qxdmmSublibFuncs* (*)();
  auto getTable = reinterpret_cast<tGetFunctionPtrs>(dlsym(library, "getFunctionPtrs"));
  ASSERT_NE(getTable, nullptr) << dlerror();
  const qxdmmSublibFuncs* table = getTable();
  ASSERT_NE(table, nullptr);
  // A slot of the table can be null, so whoever calls through it has to test this one first.
  EXPECT_EQ(table->selfTestPrep, nullptr);
  EXPECT_NE(table->resetConfigurationAttributes, nullptr);
  // Equal addresses show that the slot and the exported name lead to the same function, not to two
  // copies.
  EXPECT_EQ(reinterpret_cast<void*>(table->verifyCalibration), dlsym(library, "qxdmm25_VerifyCalibration"));
  EXPECT_EQ(reinterpret_cast<void*>(table->iviInit), dlsym(library, "qxdmm25_IviInit"));
  // The literal does not fit a signed 32-bit value and is therefore unsigned; the cast turns it
  // into the negative ViStatus that the call returns.
  EXPECT_EQ(table->calAdjustLC(1, 0), static_cast<ViStatus>(0xBFFA0011));
  ViReal64 multiplier = 0.0;
  ViReal64 offset = 0.0;
  EXPECT_EQ(table->calculateAccuracy(1, 1.0, &multiplier, &offset), static_cast<ViStatus>(0xBFFA0011));
  using tCompData = ViStatus (*)(ViUInt32, ViInt32, const ViReal64*);
  auto writeCompData = reinterpret_cast<tCompData>(dlsym(library, "_ZN9nQXDMM22019qxDMM_WriteCompDataEjiPKd"));
  ASSERT_NE(writeCompData, nullptr);
  EXPECT_EQ(writeCompData(1, 0, nullptr), static_cast<ViStatus>(0xBFFA4327));
  ASSERT_EQ(dlclose(library), 0);
}

TEST(Load, CompareVersionChecksTheDesiredRange) {
  void* library = dlopen(QXDMM25_PATH, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << dlerror();
  auto compare = reinterpret_cast<tCompareVersion>(dlsym(library, kCompareVersion));
  ASSERT_NE(compare, nullptr) << dlerror();
  struct tCase {
    uint32_t newest;
    uint32_t oldest;
    int32_t result;
    size_t warnings;
  };
  // The library is 0x1650C03A. The first range, 0x02008000 up to 0x1650C03A, contains it. The
  // second starts one above it, at 0x1650C03B, and gives -50252. The third has its newest below
  // its oldest, which is no range at all, and gives -50000.
  const tCase cases[] = {
      {0x1650C03A, 0x02008000, 0, 0},
      {0x1650C03B, 0x1650C03B, -50252, 1},
      {0x1650C03A, 0x1650C03B, -50000, 1},
  };
  for (const tCase& c : cases) {
    // A new capture and a zero status for each case keep the warnings and the error of one case
    // out of the next.
    nQXMDBG100::testing::tCheckCapture checks;
    int32_t status = 0;
    compare(tSSVersion(c.newest), tSSVersion(c.oldest), status, "test");
    EXPECT_EQ(status, c.result) << std::hex << c.newest << " " << c.oldest;
    // Must stop the test on a mismatch, since element 0 is read next.
    ASSERT_EQ(checks.checks().size(), c.warnings);
    if (c.warnings != 0) {
      EXPECT_EQ(checks.checks()[0].component, "qxdmm25");
    }
  }
  ASSERT_EQ(dlclose(library), 0);
}

// Both drivers loaded into the global scope: each still binds its own
// version row, hook and runtime (they link with -Bsymbolic), so its
// warnings name its own component.
TEST(Load, BesideTheV31xLibraryEachNamesItsOwnComponent) {
  qxpalu_test::clearPackageRecords();
  nQXMDBG100::testing::setVersionRange(0x01204001, 0x01000000);
  nQXMDBG100::testing::tCheckCapture loading;
  // The order of the two loads fixes the order of the components expected below.
  void* v31x = dlopen(QXDMM20_PATH, RTLD_NOW | RTLD_GLOBAL);
  void* v22a = dlopen(QXDMM25_PATH, RTLD_NOW | RTLD_GLOBAL);
  nQXMDBG100::testing::resetVersionRange();
  ASSERT_NE(v31x, nullptr) << dlerror();
  ASSERT_NE(v22a, nullptr) << dlerror();
  std::vector<std::string> components;
  for (const auto& c : loading.checks()) components.push_back(c.component);
  EXPECT_EQ(components, (std::vector<std::string>{"qxdmm20", "qxdmm25"}));

  struct tLibrary {
    void* handle;
    const char* component;
  };
  for (const tLibrary& l : {tLibrary{v31x, "qxdmm20"}, tLibrary{v22a, "qxdmm25"}}) {
    // Both libraries export this same mangled name. Looking it up through the handle starts at
    // that library, so each pass gets its own copy even with both in the global scope.
    auto compare = reinterpret_cast<tCompareVersion>(dlsym(l.handle, kCompareVersion));
    ASSERT_NE(compare, nullptr);
    nQXMDBG100::testing::tCheckCapture checks;
    int32_t status = 0;
    // Oldest and newest are both one above 0x1650C03A, so the comparison fails and produces the
    // warning whose component is checked.
    compare(tSSVersion(0x1650C03B), tSSVersion(0x1650C03B), status, "test");
    EXPECT_EQ(status, -50252);
    ASSERT_EQ(checks.checks().size(), 1u);
    EXPECT_EQ(checks.checks()[0].component, l.component);
  }
  ASSERT_EQ(dlclose(v22a), 0);
  ASSERT_EQ(dlclose(v31x), 0);
}

}  // namespace
