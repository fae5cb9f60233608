/*
 * Builds a temporary directory tree of firmware files and names it in an environment variable for
 * the life of the test run. A global test environment makes the directory before the first test
 * and deletes it after the last, and the path functions read its name from one shared string. That
 * string is empty until SetUp has run, so paths must not be built during static initialization.
 */
#include "dataRoot.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "orbTestSupport.h"

namespace qxtest {

namespace {

namespace fs = std::filesystem;

class tDataRootEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    // mkdtemp replaces the X characters in place, so the pattern must be a writable string and
    // holds the real directory name afterwards.
    std::string pattern = (fs::temp_directory_path() / "qxdataroot-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root() = pattern;
    setenv("QXRELOCATIONS_FAKE", ("datarootdir=text:" + pattern).c_str(), 1);
  }
  void TearDown() override {
    // With an error code passed in, a failed removal does not throw out of the tear-down.
    std::error_code ignored;
    fs::remove_all(root(), ignored);
  }
  static std::string& root() {
    static std::string path;
    return path;
  }
};

// Registration has to happen before the tests are started, hence a static initializer. The test
// framework takes ownership of the object, so nothing here deletes it.
[[maybe_unused]] ::testing::Environment* const kDataRoot =
    ::testing::AddGlobalTestEnvironment(new tDataRootEnvironment);

struct tModelFirmware {
  const char* folder;
  const char* shortName;
  const char* kind;
};

// What an installation carries: the three SHARC programs of each V31x model
// and the FPGA images of each V22A model.
std::vector<tModelFirmware> installedFirmware() {
  std::vector<tModelFirmware> files;
  for (const char* model : {"PXIV31A", "PCIV31A", "PXIV31B", "PXIV31C"}) {
    for (const char* kind : {"acq_code", "selftest", "cal_code"}) files.push_back({"sharcFiles/qxV31A/", model, kind});
  }
  for (const char* model : {"PXIV22A", "USBV22A", "PCIeV22A", "PCIV22A"}) {
    for (const char* kind : {"acq_code", "fw"}) files.push_back({"fpgaFiles/qxV22A/", model, kind});
  }
  return files;
}

}  // namespace

std::string dataRoot() { return tDataRootEnvironment::root(); }

void writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // A failed assertion returns from this function only; the caller carries on with the test marked
  // as failed.
  ASSERT_TRUE(out.good()) << path;
}

void writeContainer(const std::string& path, const std::vector<uint8_t>& payload) {
  // The nine 32-bit words make 36 bytes, the value of the second word. A payload of 16 bytes, such
  // as "PXIV31A/acq_code", puts 16 in the third word and gives a file of 52 bytes.
  const uint32_t header[] = {0xDFC00006, 36, static_cast<uint32_t>(payload.size()), 0, 1, 0, 0, 0, 512};
  tWireBytes bytes;
  for (uint32_t word : header) bytes.u32(word);
  std::vector<uint8_t> file = bytes.bytes();
  file.insert(file.end(), payload.begin(), payload.end());
  writeFile(path, file);
}

// No separator is added after the folder, so it must end in a slash: "sharcFiles/qxV31A/",
// "PXIV31A" and "acq_code" end the path with "sharcFiles/qxV31A/PXIV31Aacq_code.cfg".
std::string firmwarePath(const char* folder, const char* shortName, const char* kind) {
  return dataRoot() + "/qx-dmm/" + folder + shortName + kind + ".cfg";
}

std::vector<uint8_t> firmwarePayload(const char* shortName, const char* kind) {
  std::string text = std::string(shortName) + "/" + kind;
  return std::vector<uint8_t>(text.begin(), text.end());
}

void installAllFirmware() {
  for (const tModelFirmware& f : installedFirmware()) {
    writeContainer(firmwarePath(f.folder, f.shortName, f.kind), firmwarePayload(f.shortName, f.kind));
  }
}

void removeFirmware(const char* folder, const char* shortName, const char* kind) {
  // Removing a file that is not there is no error.
  fs::remove(firmwarePath(folder, shortName, kind));
}

}  // namespace qxtest
