#pragma once
// A data root of this test process with the installed firmware files. The
// relocation stand-in answers "datarootdir" with it, through
// QXRELOCATIONS_FAKE; the test's ctest entry puts the stand-in on
// LD_LIBRARY_PATH. The directory is chosen before the first test runs,
// because a library reads its directory table once.

#include <cstdint>
#include <string>
#include <vector>

namespace qxtest {

std::string dataRoot();

// A version-6 container around the payload, at the path (directories made).
void writeContainer(const std::string& path, const std::vector<uint8_t>& payload);
// The bytes of a file of any content (directories made).
void writeFile(const std::string& path, const std::vector<uint8_t>& bytes);

// The installed file of a firmware kind ("acq_code", ...) in a folder
// ("sharcFiles/qxV31A/", "fpgaFiles/qxV22A/") for a model.
std::string firmwarePath(const char* folder, const char* shortName, const char* kind);
// Its payload: the text "<shortName>/<kind>", so a download tells its file.
std::vector<uint8_t> firmwarePayload(const char* shortName, const char* kind);
// Installs the SHARC programs of the V31x models and the FPGA images of the
// V22A models.
void installAllFirmware();
void removeFirmware(const char* folder, const char* shortName, const char* kind);

}  // namespace qxtest
