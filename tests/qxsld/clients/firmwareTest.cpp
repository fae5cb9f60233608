// Firmware download: the file of each type and model, the control codes, the
// download block and the product number read through a storage session.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "clientsFixture.h"
#include "codes.h"
#include "fifoRelease.h"
#include "qxsld/tFirmwareProgramHelper.h"
#include "qxdmmcaps/lookups.h"
#include "qxerr/statusBridge.h"
#include "qxmhwcf/tMHWConfiguration.h"
#include "qxmhwcf/testing.h"

namespace {

using namespace clientstest;
using nQXSLD110::tFirmwareProgramHelper;

using Firmware = Clients;

nQXDMMCAPS000::tDMMCaps* recordOf(const tDevice& device) {
  return nQXDMMCAPS000::findDMMCaps(static_cast<int32_t>(device.productNumber));
}

// The folder follows the kind of firmware and the file name's prefix follows the model: a
// USBV22A's acquisition program still lies under sharcFiles/qxV31A, and a PXIV31A's FPGA image
// under fpgaFiles/qxV22A. Types 5 and 6 name the same file. The types just outside the range, -1
// and 7, are refused and leave the path empty.
TEST_F(Firmware, EachTypeNamesItsFileOrIsRefused) {
  struct tCase {
    int32_t type;
    const char* pxiV31A;  // null: refused
    const char* usbV22A;
  };
  const tCase cases[] = {
      {-1, nullptr, nullptr},
      {0, "sharcFiles/qxV31A/PXIV31Aacq_code.cfg", "sharcFiles/qxV31A/USBV22Aacq_code.cfg"},
      {1, "sharcFiles/qxV31A/PXIV31Aselftest.cfg", "sharcFiles/qxV31A/USBV22Aselftest.cfg"},
      {2, "sharcFiles/qxV31A/PXIV31Acal_code.cfg", "sharcFiles/qxV31A/USBV22Acal_code.cfg"},
      {3, "", ""},  // the given path
      {4, "fpgaFiles/qxV22A/PXIV31Afw.cfg", "fpgaFiles/qxV22A/USBV22Afw.cfg"},
      {5, "fpgaFiles/qxV22A/PXIV31Aacq_code.cfg", "fpgaFiles/qxV22A/USBV22Aacq_code.cfg"},
      {6, "fpgaFiles/qxV22A/PXIV31Aacq_code.cfg", "fpgaFiles/qxV22A/USBV22Aacq_code.cfg"},
      {7, nullptr, nullptr},
  };
  const std::string given = dataRoot() + "/given.cfg";
  for (const tCase& c : cases) {
    for (const tDevice& device : {kPXIV31A, kUSBV22A}) {
      SCOPED_TRACE(std::to_string(c.type) + " " + device.shortName);
      // The braced list in the loop holds copies of the devices, so the column is chosen by
      // product number and not by address.
      const char* expected = device.productNumber == kPXIV31A.productNumber ? c.pxiV31A : c.usbV22A;
      tFirmwareProgramHelper helper;
      tStatus2 status;
      // No proxy is needed to find out the file's name, as nothing is downloaded here.
      helper.setup(nullptr, recordOf(device), c.type, given.c_str(), status);
      if (expected == nullptr) {
        EXPECT_EQ(status.code, nQXSLD110::kMissingResource);
        EXPECT_EQ(status.getLine(), 275);
        EXPECT_STREQ(helper.getContainer().getPath(), "");
        continue;
      }
      const std::string path = c.type == 3 ? given : dataRoot() + "/qx-dmm/" + expected;
      // The status is deliberately not compared for accepted types: only the name matters, and
      // this test writes no given.cfg for type 3 to open.
      EXPECT_EQ(helper.getContainer().getPath(), path);
    }
  }
}

TEST_F(Firmware, SharcProgramsGoAsFiveThousandAndFPGAImagesAsFiveThousandFour) {
  nQXMRL120::tDriverProxy proxy(kPXIV22A.guid, kPXIV22A.name);
  struct tCase {
    const tDevice* device;
    int32_t type;
    uint32_t code;
    const char* payload;
  };
  const tCase cases[] = {{&kPXIV31A, 2, 5000, "PXIV31A/cal_code"}, {&kPXIV22A, 5, 5004, "PXIV22A/acq_code"}};
  for (const tCase& c : cases) {
    // Drops what the previous case recorded, so that exactly one download can be demanded below.
    qxmrl_test::clearEvents();
    nQXMRL120::tDriverProxy target(c.device->guid, c.device->name);
    tFirmwareProgramHelper helper;
    tStatus2 status;
    helper.setup(&target, recordOf(*c.device), c.type, "", status);
    // The status of setup is passed on, so an error there is still in it when the code is checked
    // after the download.
    helper.download(status);
    EXPECT_EQ(status.code, 0);
    auto downloads = qxmrl_test::downloads(c.device->guid);
    ASSERT_EQ(downloads.size(), 1u);
    EXPECT_EQ(downloads[0].code, c.code);
    EXPECT_EQ(std::string(downloads[0].payload.begin(), downloads[0].payload.end()), c.payload);
  }
}

TEST_F(Firmware, TheFPGATypesFourAndSixAreReadButNeverSent) {
  nQXMRL120::tDriverProxy proxy(kPXIV22A.guid, kPXIV22A.name);
  for (int32_t type : {4, 6}) {
    tFirmwareProgramHelper helper;
    tStatus2 status;
    helper.setup(&proxy, recordOf(kPXIV22A), type, "", status);
    EXPECT_EQ(status.code, 0);
    EXPECT_TRUE(helper.getContainer().isParsed());
    helper.download(status);
    EXPECT_EQ(status.code, nQXSLD110::kMissingResource);
    EXPECT_EQ(status.getLine(), 193);
  }
  // Checked once after both types: neither of them reached a device.
  EXPECT_TRUE(qxmrl_test::events().empty());
}

// The block starts with the payload's length as a 32-bit little-endian word, unlike the
// container's own words, which are big-endian. Four payload bytes give 4, 0, 0, 0 and then the
// bytes. An empty payload is still sent, as a block of four zero bytes.
TEST_F(Firmware, TheBlockIsTheLengthWordAndThePayload) {
  nQXMRL120::tDriverProxy proxy(kPXIV31A.guid, kPXIV31A.name);
  struct tCase {
    std::vector<uint8_t> payload;
    std::vector<uint8_t> block;
  };
  const tCase cases[] = {
      {{0x01, 0xFF, 0x00, 0x80}, {4, 0, 0, 0, 0x01, 0xFF, 0x00, 0x80}},
      {{}, {0, 0, 0, 0}},
  };
  const std::string path = dataRoot() + "/block.cfg";
  for (const tCase& c : cases) {
    qxmrl_test::clearEvents();
    writeContainer(path, c.payload);
    tFirmwareProgramHelper helper;
    tStatus2 status;
    // With a path given by the caller no capability record is needed, so null is passed for it.
    helper.setup(&proxy, nullptr, nQXSLD110::kFirmwareFromPath, path.c_str(), status);
    helper.download(status);
    EXPECT_EQ(status.code, 0);
    auto events = qxmrl_test::events();
    ASSERT_EQ(events.size(), 1u);
    // `input` is the whole block with its length word, `payload` the same data without it.
    EXPECT_EQ(events[0].input, c.block);
    EXPECT_EQ(events[0].payload, c.payload);
  }
}

TEST_F(Firmware, MissingFilesProxiesAndRecordsFailWithoutSending) {
  nQXMRL120::tDriverProxy proxy(kPXIV31A.guid, kPXIV31A.name);
  struct tCase {
    const char* why;
    nQXMRL120::iDriverProxy* proxy;
    bool record;
    int32_t type;
    const char* path;
    int32_t code;
    int32_t line;
  };
  const tCase cases[] = {
      {"an empty given path", &proxy, true, 3, "", nQXSLD110::kFirmwareFileInvalid, 67},
      {"no proxy", nullptr, true, 0, "", nQXSLD110::kMissingResource, 200},
      {"no record", &proxy, false, 0, "", nQXSLD110::kMissingResource, 280},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.why);
    tFirmwareProgramHelper helper;
    tStatus2 status;
    helper.setup(c.proxy, c.record ? recordOf(kPXIV31A) : nullptr, c.type, c.path, status);
    helper.download(status);
    EXPECT_EQ(status.code, c.code);
    EXPECT_EQ(status.getLine(), c.line);
  }
  // An error on entry: nothing is looked up.
  tFirmwareProgramHelper helper;
  // Proxy, record and type 0 are all usable here, so the failed status alone must stop setup. The
  // type staying at kFirmwareNoType shows that it did nothing.
  tStatus2 failed = errorStatus();
  helper.setup(&proxy, recordOf(kPXIV31A), 0, "", failed);
  helper.download(failed);
  EXPECT_EQ(helper.getType(), nQXSLD110::kFirmwareNoType);
  EXPECT_TRUE(qxmrl_test::events().empty());
}

// A file that cannot be opened, that is no regular file or that is cut short
// is named for the user, with why and, for a file of the data root that the
// header check refuses, what to do; the code and its place stay. A FIFO is
// never waited on.
TEST_F(Firmware, AFileThatCannotBeUsedIsNamedWithWhyAndWhatToDo) {
  const std::string folder = dataRoot() + "/qx-dmm/sharcFiles/qxV31A/";
  const std::string program = folder + "PXIV31Aacq_code.cfg";
  // This path runs through the regular file given.cfg as if it were a folder, so opening it fails
  // with ENOTDIR. That exercises the "cannot be opened" text with the system's reason instead of
  // "not found".
  const std::string notADirectory = dataRoot() + "/given.cfg/inside.cfg";
  writeContainer(dataRoot() + "/given.cfg", {1});
  // Begins with a comma because it is appended to the two items of named(); the brackets around
  // the whole list are added where the detail is searched.
  const std::string remedy =
      R"(,{"type":"usage","usage":"What to do","value":"install the product's firmware files in )" + folder +
      R"(, or have the relocation service point the data root (\"datarootdir\") at an installation that holds )"
      R"(qx-dmm/sharcFiles/qxV31A/","value_type":"string"})";
  const auto named = [](const std::string& file, const std::string& reason) {
    return R"({"type":"usage","usage":"Firmware file","value":")" + file +
           R"(","value_type":"string"},{"type":"usage","usage":"Reason","value":")" + reason +
           R"(","value_type":"string"})";
  };
  // The acquisition program, cut after `length` bytes.
  const auto cutProgram = [&program](size_t length) {
    // `length` is captured by value because the inner function runs after cutProgram has returned.
    // `program` outlives it and is taken by reference. The ASSERT leaves only this function, not
    // the test.
    return [&program, length] {
      writeContainer(program, firmwarePayload("PXIV31A", "acq_code"));
      ASSERT_EQ(truncate(program.c_str(), static_cast<off_t>(length)), 0);
    };
  };
  struct tCase {
    const char* why;
    std::function<void()> make;  // what lies at the program's path
    int32_t type;
    std::string path;  // the caller's
    int32_t line;
    std::string items;
  };
  // The cuts fall at chosen places. Six bytes end inside the second header word. Forty bytes hold
  // the 36-byte header and 4 of the 16 payload bytes, where 36 + 16 = 52 would be needed. That
  // last row expects no remedy, as its header is complete, and neither does the caller's own path.
  const tCase cases[] = {
      {.why = "a program of the data root",
       .make = [] {},
       .type = 0,
       .path = "",
       .line = 67,
       .items = named(program, "not found") + remedy},
      {.why = "a path of the caller's",
       .make = [] {},
       .type = 3,
       .path = notADirectory,
       .line = 67,
       .items = named(notADirectory, std::string("cannot be opened: ") + std::strerror(ENOTDIR))},
      {.why = "a FIFO in the firmware folder",
       .make = [&program] { ASSERT_EQ(mkfifo(program.c_str(), 0600), 0); },
       .type = 0,
       .path = "",
       .line = 67,
       .items = named(program, "The path names a FIFO, not a file.") + remedy},
      {.why = "a folder in the firmware folder",
       .make = [&program] { ASSERT_EQ(mkdir(program.c_str(), 0700), 0); },
       .type = 0,
       .path = "",
       .line = 67,
       .items = named(program, "The path names a folder, not a file.") + remedy},
      {.why = "a program cut inside its header",
       .make = cutProgram(6),
       .type = 0,
       .path = "",
       .line = 419,
       .items = named(program, "cut short: it ends inside its header") + remedy},
      {.why = "a program cut inside its payload",
       .make = cutProgram(40),
       .type = 0,
       .path = "",
       .line = 179,
       .items = named(program, "cut short: it holds 40 bytes, its header promises 16 bytes at offset 36")},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.why);
    // The installed program has to go first: mkfifo and mkdir fail when the path already exists,
    // and the "not found" case needs it absent.
    removeFirmware("sharcFiles/qxV31A/", "PXIV31A", "acq_code");
    c.make();
    nQXMRL120::tDriverProxy proxy(kPXIV31A.guid, kPXIV31A.name);
    tFirmwareProgramHelper helper;
    tStatus2 status;
    // Opening a FIFO for reading normally blocks until a writer appears. Running setup and
    // download inside this helper turns such a wait into a failed expectation.
    EXPECT_TRUE(qxtest::returnsWithoutAWriter(program, [&] {
      helper.setup(&proxy, recordOf(kPXIV31A), c.type, c.path.c_str(), status);
      helper.download(status);
    }));
    // Cleared away before the checks, because the ASSERT below can leave the test early and a FIFO
    // or folder would then stay where other tests expect the program.
    removeFirmware("sharcFiles/qxV31A/", "PXIV31A", "acq_code");
    EXPECT_EQ(status.code, nQXSLD110::kFirmwareFileInvalid);
    EXPECT_EQ(status.getLine(), c.line);
    EXPECT_STREQ(status.getFile(), "includes/qxdriverutils/cfg/tCFGHandler");
    EXPECT_STREQ(status.getComponent(), "qxsldu");
    qxerr::Status described;
    // The texts for the user are looked for in the detail of the converted status; code, line,
    // file and component are checked on the original.
    qxerr::mdbgStatusToStatus(status, described);
    ASSERT_NE(described.detail, nullptr);
    const std::string detail = described.detail;
    EXPECT_NE(detail.find(R"("translator":"mxlator_qxDMM")"), std::string::npos) << detail;
    // The brackets on both sides make this an exact match of the list: an additional item, such as
    // a remedy after the payload cut, would fail it.
    EXPECT_NE(detail.find(R"("ordered_data":[)" + c.items + "]"), std::string::npos) << detail;
  }
  EXPECT_TRUE(qxmrl_test::events().empty());
}

TEST_F(Firmware, TheProductNumberIsReadThroughAStorageSession) {
  struct tCase {
    nQXORB100::tGUID device;
    const char* name;
    uint32_t productNumber;
    int32_t code;
  };
  const tCase cases[] = {
      {kPXIV31A.guid, kPXIV31A.name, 11728, 0},
      {kUSBV22A.guid, "", 29492, 0},  // the initializers' proxy of a bare identity
      {qxsldtest::guidOf(0xF0), "Nobody", 0, nQXMHWCF100::kUnknownDevice},
  };
  // The counter is not reset here, so only its difference from this value is used.
  const uint64_t before = qxmhwcf_test::sessionsOpened();
  for (const tCase& c : cases) {
    nQXORB100::tString name;
    name.assign(c.name, std::strlen(c.name));
    tStatus2 status;
    EXPECT_EQ(nQXSLD110::readProductNumber(c.device, name, status), c.productNumber);
    EXPECT_EQ(status.code, c.code);
  }
  // Each of the three calls opens one session, the one for the unknown device included.
  EXPECT_EQ(qxmhwcf_test::sessionsOpened() - before, std::size(cases));

  tStatus2 failed = errorStatus();
  nQXORB100::tString name;
  // With an error already in the status the result is 0 and no session is opened, so the
  // difference stays at 3.
  EXPECT_EQ(nQXSLD110::readProductNumber(kPXIV31A.guid, name, failed), 0u);
  EXPECT_EQ(qxmhwcf_test::sessionsOpened() - before, std::size(cases));
}

}  // namespace
