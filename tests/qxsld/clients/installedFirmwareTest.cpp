// What to do about a missing firmware file when the library runs from an
// installed prefix: the folder of the installation it looked in first is
// named beside the data root's. The download code is compiled into this
// program with the runtime's test copy, whose hook fakes the library's
// installed path; the standard-directory table is read once, so each row
// runs in a process of its own. The model is a copy of the PXI-V31A's record
// under a name no installation holds a file for.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <string>

#include "codes.h"
#include "ownProcess.h"
#include "qxdmmcaps/lookups.h"
#include "qxerr/Status.h"
#include "qxerr/statusBridge.h"
#include "qxrt/stdpathTesting.h"
#include "qxsld/tFirmwareProgramHelper.h"

namespace {

namespace fs = std::filesystem;

constexpr char kShortName[] = "NoSuchModel";
constexpr char kFolder[] = "qx-dmm/sharcFiles/qxV31A/";
// The relocation's advice, the same in every row.
constexpr char kRelocate[] =
    ", or have the relocation service point the data root (\\\"datarootdir\\\") at an installation that holds "
    "qx-dmm/sharcFiles/qxV31A/";

struct tRow {
  const char* name;
  const char* library;     // the faked library below the prefix, null: the program's own path (none)
  const char* shareHolds;  // the folder made below <prefix>/share: "" the share folder alone, null none
  bool relocated;          // the relocation service answers "datarootdir" with <prefix>/elsewhere
  // The "What to do" value, given the prefix.
  std::string (*remedy)(const std::string& prefix);
};

std::string todaysAdvice(const std::string& root) {
  return "install the product's firmware files in " + root + "/" + kFolder + kRelocate;
}

const tRow kRows[] = {
    {"the installation's share folder without the product's", "lib/libqxsldu.so.22.5.0", "mwerrors", false,
     [](const std::string& prefix) {
       return "install the product's firmware files in " + prefix + "/share/" + kFolder +
              " (beside the libraries' lib folder, where they look first) or in /usr/share/" + kFolder + kRelocate;
     }},
    {"an empty share folder", "lib/libqxsldu.so.22.5.0", "", false,
     [](const std::string& prefix) {
       return "install the product's firmware files in " + prefix + "/share/" + kFolder +
              " (beside the libraries' lib folder, where they look first) or in /usr/share/" + kFolder + kRelocate;
     }},
    // The data root is the installation's: its folder is named once.
    {"the product's folder in the share folder", "lib/libqxsldu.so.22.5.0", "qx-dmm", false,
     [](const std::string& prefix) { return todaysAdvice(prefix + "/share"); }},
    {"no share folder beside the library's", "lib/libqxsldu.so.22.5.0", nullptr, false,
     [](const std::string&) { return todaysAdvice("/usr/share"); }},
    {"not an installed library", nullptr, "mwerrors", false,
     [](const std::string&) { return todaysAdvice("/usr/share"); }},
    // Installing into the prefix would not help: the relocation decides.
    {"a data root the relocation service moved", "lib/libqxsldu.so.22.5.0", "mwerrors", true,
     [](const std::string& prefix) { return todaysAdvice(prefix + "/elsewhere"); }},
};

class InstalledFirmware : public ::testing::TestWithParam<size_t> {};

TEST_P(InstalledFirmware, WhatToDoNamesTheInstallationsFolderTheDataRootSkipped) {
  if (!qxtest::inAProcessOfItsOwn()) return;
  const tRow& row = kRows[GetParam()];
  std::string pattern = fs::temp_directory_path().string() + "/qxinstalled-XXXXXX";
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const std::string prefix = pattern;
  const std::string library = row.library != nullptr ? prefix + "/" + row.library : std::string();
  struct tCleanUp {
    const std::string& prefix;
    ~tCleanUp() {
      setInstalledLibraryPathForTesting(nullptr);
      std::error_code ignored;
      fs::remove_all(prefix, ignored);
    }
  } cleanUp{prefix};
  if (row.shareHolds != nullptr) {
    ASSERT_TRUE(fs::create_directories(prefix + "/share/" + row.shareHolds + "/"));
  }
  setInstalledLibraryPathForTesting(row.library != nullptr ? library.c_str() : nullptr);
  const std::string relocation = "datarootdir=text:" + prefix + "/elsewhere";
  if (row.relocated) {
    setenv("QXRELOCATIONS_FAKE", relocation.c_str(), 1);
  } else {
    unsetenv("QXRELOCATIONS_FAKE");
  }

  nQXDMMCAPS000::tDMMCaps record = *nQXDMMCAPS000::findDMMCaps(11728);
  nQXDMMCAPS000::tDMMCapsDeviceInfo info = *record.deviceInfo;
  info.shortName = kShortName;
  record.deviceInfo = &info;
  nQXSLD110::tFirmwareProgramHelper helper;
  nQXMDBG100::tStatus2 status;
  helper.setup(nullptr, &record, nQXSLD110::kFirmwareSharcAcquisition, "", status);
  EXPECT_EQ(status.code, nQXSLD110::kFirmwareFileInvalid);
  qxerr::Status described;
  qxerr::mdbgStatusToStatus(status, described);
  ASSERT_NE(described.detail, nullptr);
  const std::string detail = described.detail;
  const std::string remedy =
      R"({"type":"usage","usage":"What to do","value":")" + row.remedy(prefix) + R"(","value_type":"string"})";
  EXPECT_NE(detail.find(remedy), std::string::npos) << "missing\n" << remedy << "\nin\n" << detail;
}

std::string rowName(const ::testing::TestParamInfo<size_t>& info) {
  std::string name;
  for (const char* c = kRows[info.param].name; *c != '\0'; ++c) {
    if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
  }
  return name;
}

INSTANTIATE_TEST_SUITE_P(Rows, InstalledFirmware, ::testing::Range<size_t>(0, std::size(kRows)), rowName);

}  // namespace
