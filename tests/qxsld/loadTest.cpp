// Loading and unloading libqxsldu at run time: its registrations and its
// package events. This program does not link the library.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qxorb/codes.h"
#include "qxorb/tClass.h"
#include "qxpalu/testing.h"

namespace {

const char* const kRegistered[] = {
    "nQXSLD110::tDMMDriverClient",
    "nQXSLD110::iDMMCalibrationManager",
    "nQXSLD110::tEEPROMController",
    "nQXSLD110::tV31AEEPROMController",
    "nQXSLD110::tV22AEEPROMController",
    "nQXSLD110::tScanListControllerPrimitiveSettings",
    "nQXSLD110::tAIControlPrimitiveSettings",
    "nQXSLD110::tFIFOPrimitiveSettings",
    "nQXSLD110::tNonVolatileStoragePrimitiveSettings",
    "nQXSLD110::tTriggerPrimitiveSettings",
};

std::vector<int32_t> eventNumbers() {
  std::vector<int32_t> numbers;
  for (const auto& e : qxpalu_test::packageEvents()) {
    // Other libraries may log events too; without this filter the exact lists compared below would
    // depend on them.
    if (e.libraryName == "libqxsldu.so.22.5.0") numbers.push_back(e.event);
  }
  return numbers;
}

TEST(Load, LoadingRegistersAndLogsUnloadingUnregistersAndLogs) {
  qxpalu_test::clearPackageRecords();
  // RTLD_NOW resolves the library's undefined functions here, so a missing one fails this call
  // rather than a later one.
  void* library = dlopen(QXSLDU_PATH, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << dlerror();
  EXPECT_EQ(eventNumbers(), (std::vector<int32_t>{0, 2}));
  for (const char* name : kRegistered) {
    int32_t status = 0;
    EXPECT_TRUE(nQXORB100::tClass::forName(name, status).hasImplementation()) << name;
  }

  ASSERT_EQ(dlclose(library), 0);
  // The records are not cleared after loading, so the list still starts with the 0 and 2 of the
  // load; unloading appends 3 and then 1.
  EXPECT_EQ(eventNumbers(), (std::vector<int32_t>{0, 2, 3, 1}));
  for (const char* name : kRegistered) {
    int32_t status = 0;
    nQXORB100::tClass::forName(name, status);
    // dlclose can return 0 while a library stays mapped, so the failed lookups, together with the
    // events above, are what show that it was really unloaded.
    EXPECT_EQ(status, nQXORB100::kClassNotFound) << name;
  }
  EXPECT_TRUE(qxpalu_test::packageLoadStatuses().empty());
}

}  // namespace
