// Firmware paths under the data root the relocation service gives. The
// library reads its directory table once per process, so each case is a
// test of its own, run in a process of its own.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "ownProcess.h"
#include "qxdmmcaps/lookups.h"
#include "qxsld/tFirmwareProgramHelper.h"

namespace {

using nQXMDBG100::tStatus2;
using nQXSLD110::tFirmwareProgramHelper;

// The paths of the PXI-V31A acquisition program and the USB-V22A FPGA image
// after the relocation service answered `relocation` (null: no answer).
struct tPaths {
  std::string sharc;
  std::string fpga;
  int32_t code;
};

tPaths pathsUnder(const char* relocation) {
  if (relocation != nullptr) {
    setenv("QXRELOCATIONS_FAKE", relocation, 1);
  } else {
    unsetenv("QXRELOCATIONS_FAKE");
  }
  tPaths paths{"", "", 0};
  tStatus2 status;
  tFirmwareProgramHelper sharc;
  sharc.setup(nullptr, nQXDMMCAPS000::findDMMCaps(11728), nQXSLD110::kFirmwareSharcAcquisition, "", status);
  paths.sharc = sharc.getContainer().getPath();
  tStatus2 other;
  tFirmwareProgramHelper fpga;
  fpga.setup(nullptr, nQXDMMCAPS000::findDMMCaps(29492), nQXSLD110::kFirmwareFPGAAcquisition, "", other);
  paths.fpga = fpga.getContainer().getPath();
  paths.code = status.code;
  return paths;
}

TEST(FirmwareDataRoot, TheDefaultRootIsUsrShare) {
  if (!qxtest::inAProcessOfItsOwn()) return;
  tPaths paths = pathsUnder(nullptr);
  EXPECT_EQ(paths.sharc, "/usr/share/qx-dmm/sharcFiles/qxV31A/PXIV31Aacq_code.cfg");
  EXPECT_EQ(paths.fpga, "/usr/share/qx-dmm/fpgaFiles/qxV22A/USBV22Aacq_code.cfg");
}

TEST(FirmwareDataRoot, ARootEndingInASeparatorGetsAnotherOne) {
  if (!qxtest::inAProcessOfItsOwn()) return;
  tPaths paths = pathsUnder("datarootdir=text:/opt/data/");
  EXPECT_EQ(paths.sharc, "/opt/data//qx-dmm/sharcFiles/qxV31A/PXIV31Aacq_code.cfg");
  EXPECT_EQ(paths.fpga, "/opt/data//qx-dmm/fpgaFiles/qxV22A/USBV22Aacq_code.cfg");
}

TEST(FirmwareDataRoot, AFailedLookupIsReportedAndNamesNoFile) {
  if (!qxtest::inAProcessOfItsOwn()) return;
  tPaths paths = pathsUnder("datarootdir=fail");
  EXPECT_EQ(paths.code, -52006);
  EXPECT_EQ(paths.sharc, "");
  EXPECT_EQ(paths.fpga, "");
}

}  // namespace
