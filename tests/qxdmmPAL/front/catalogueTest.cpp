// The message catalogue has an English text for every status code the
// libraries can return or record. The codes are read from the sources
// themselves, so a code added later fails here until its text is written:
//  - every library folder the root CMakeLists.txt adds (all but the
//    stand-ins, the tests, the tools and the benchmarks), every C and C++
//    source and header in it, and the engine's own code list, whose codes
//    the drivers return unchanged;
//  - in them, every 8-digit hexadecimal literal of the IVI status families
//    (0x3FFA, 0x3FFC, 0x3FFF and their errors), every other 8-digit
//    hexadecimal literal cast to a status, and every named constant
//    initialised with a negative number of 4 to 7 digits;
//  - a negative code counts once more as the status the plug-in's boundary
//    turns it into.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "qxerr/Status.h"
#include "qxhtl/BasicString.h"
#include "qxxlator/explanationFiles.h"
#include "statusMapping.h"

namespace cataloguetest {
namespace {

namespace fs = std::filesystem;

// Folders of the root CMakeLists.txt that hold no library of the system.
const std::set<std::string> kNotLibraries = {"platform", "tests", "tools", "bench"};
// Files outside the library folders whose codes the libraries pass on.
const char* const kPassedOnCodeFiles[] = {"platform/ivi/include/qxivi/codes.h"};
// Literals that bound or re-base code ranges in the mapping tables, and a
// range bound named like a code; none of them is a status.
const std::set<int32_t> kRangeBounds = {
    static_cast<int32_t>(0x3FFA0000u), static_cast<int32_t>(0x3FFA7FFFu),
    static_cast<int32_t>(0x3FFC0000u), static_cast<int32_t>(0x3FFF0000u),
    static_cast<int32_t>(0x3FFFFFFFu), static_cast<int32_t>(0xBFFA7FFFu),
    static_cast<int32_t>(0xBFFF0000u), static_cast<int32_t>(0xBFFFFFFFu),
    static_cast<int32_t>(0xBFFA47FFu), static_cast<int32_t>(0xBFFA479Bu),
    static_cast<int32_t>(0xBFFA4BFFu), static_cast<int32_t>(0xBFFA67FFu),
    static_cast<int32_t>(0xBFFA6FFFu), static_cast<int32_t>(0xBFFA63FFu),
    static_cast<int32_t>(0xBFFA7064u), -50651,
};
// What a hexadecimal literal that is not of an IVI family must follow to be
// a status.
const char* const kStatusCasts[] = {"static_cast<int32_t>(", "static_cast<ViStatus>(", "bits(", "(ViStatus)"};
// The English texts, in the order the lookups search them.
const char* const kEnglishDirectories[] = {"mwerrors/qxDMM/English", "errors/English", "errors"};

bool isIdentifier(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_'; }

bool iviFamily(uint32_t value) {
  const uint32_t family = value & 0x7FFF0000u;
  return family == 0x3FFA0000u || family == 0x3FFC0000u || family == 0x3FFF0000u;
}

// Codes found in a text, with where they were found.
using tFindings = std::map<int32_t, std::string>;

void add(tFindings& found, int32_t code, const std::string& where) {
  if (kRangeBounds.count(code) == 0) found.emplace(code, where);
}

// Every hexadecimal literal of 8 digits (suffixes allowed) that is a status.
void findHexadecimalCodes(const std::string& text, const std::string& where, tFindings& found) {
  for (size_t at = text.find("0x"); at != std::string::npos; at = text.find("0x", at + 2)) {
    if (at > 0 && isIdentifier(text[at - 1])) continue;
    size_t end = at + 2;
    while (end < text.size() && std::isxdigit(static_cast<unsigned char>(text[end])) != 0) ++end;
    if (end - at - 2 != 8) continue;
    size_t after = end;
    while (after < text.size() && std::strchr("uUlL", text[after]) != nullptr) ++after;
    if (after < text.size() && isIdentifier(text[after])) continue;
    const auto value = static_cast<uint32_t>(std::stoul(text.substr(at + 2, 8), nullptr, 16));
    std::string before = text.substr(at >= 32 ? at - 32 : 0, at >= 32 ? 32 : at);
    while (!before.empty() && std::isspace(static_cast<unsigned char>(before.back())) != 0) before.pop_back();
    const bool cast = std::any_of(std::begin(kStatusCasts), std::end(kStatusCasts), [&](const char* prefix) {
      const std::string p = prefix;
      return before.size() >= p.size() && before.compare(before.size() - p.size(), p.size(), p) == 0;
    });
    if (iviFamily(value) || cast) add(found, static_cast<int32_t>(value), where);
  }
}

// Every "kName = -NNNN" and "kName{-NNNN": a named constant with a negative
// value of 4 to 7 digits.
void findNegativeCodes(const std::string& text, const std::string& where, tFindings& found) {
  for (size_t at = text.find('-'); at != std::string::npos; at = text.find('-', at + 1)) {
    size_t end = at + 1;
    while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end])) != 0) ++end;
    const size_t digits = end - at - 1;
    if (digits < 4 || digits > 7 || (end < text.size() && isIdentifier(text[end]))) continue;
    size_t back = at;
    while (back > 0 && std::isspace(static_cast<unsigned char>(text[back - 1])) != 0) --back;
    if (back == 0 || (text[back - 1] != '=' && text[back - 1] != '{')) continue;
    --back;
    while (back > 0 && std::isspace(static_cast<unsigned char>(text[back - 1])) != 0) --back;
    size_t name = back;
    while (name > 0 && isIdentifier(text[name - 1])) --name;
    if (back - name < 2 || text[name] != 'k' || std::isupper(static_cast<unsigned char>(text[name + 1])) == 0) continue;
    add(found, static_cast<int32_t>(std::stol(text.substr(at, end - at))), where);
  }
}

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The folders the root CMakeLists.txt adds, in its order.
std::vector<std::string> addedFolders(const fs::path& root) {
  std::vector<std::string> folders;
  std::istringstream lines(readFile(root / "CMakeLists.txt"));
  const std::string call = "add_subdirectory(";
  for (std::string line; std::getline(lines, line);) {
    const size_t at = line.find(call);
    if (at == std::string::npos) continue;
    const size_t close = line.find(')', at);
    folders.push_back(line.substr(at + call.size(), close - at - call.size()));
  }
  return folders;
}

bool isSource(const fs::path& path) {
  const std::string extension = path.extension().string();
  return extension == ".h" || extension == ".hpp" || extension == ".c" || extension == ".cpp";
}

tFindings codesOfTheLibraries() {
  const fs::path root = QX_SOURCE_ROOT;
  std::vector<fs::path> files;
  for (const std::string& folder : addedFolders(root)) {
    if (kNotLibraries.count(folder) != 0) continue;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root / folder)) {
      if (entry.is_regular_file() && isSource(entry.path())) files.push_back(entry.path());
    }
  }
  for (const char* file : kPassedOnCodeFiles) files.push_back(root / file);
  tFindings found;
  for (const fs::path& file : files) {
    const std::string text = readFile(file);
    const std::string where = fs::relative(file, root).string();
    findHexadecimalCodes(text, where, found);
    findNegativeCodes(text, where, found);
  }
  // What the plug-in returns for a negative code, and what it records beside.
  tFindings mapped;
  for (const auto& [code, where] : found) {
    if (code >= 0) continue;
    const qxdmmPAL::tMappedStatus status = qxdmmPAL::mapStatus(code);
    mapped.emplace(status.primary, where + " (mapped)");
    if (status.secondary != 0) mapped.emplace(status.secondary, where + " (mapped)");
  }
  found.insert(mapped.begin(), mapped.end());
  return found;
}

std::string englishText(int32_t code) {
  for (const char* directory : kEnglishDirectories) {
    const std::string path = std::string(QX_PRODUCT_SHARE_DIR) + "/" + directory;
    qxerr::Status status;
    qxhtl::String text;
    findDescriptionInDir(path.c_str(), code, text, status);
    EXPECT_FALSE(status.isError()) << path;
    if (text.size() != 0) return text.c_str();
  }
  return "";
}

std::string hex(int32_t code) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(code));
  return text;
}

TEST(MessageCatalogue, EveryCodeOfTheLibrariesHasAnEnglishText) {
  const tFindings codes = codesOfTheLibraries();
  // The scan sees the families it is meant to see.
  for (uint32_t sample : {0xBFFA0010u, 0xBFFC0001u, 0xBFFA4006u, 0x3FFA2001u, 0x3FFA4F80u, 0x4005BFE3u}) {
    EXPECT_EQ(codes.count(static_cast<int32_t>(sample)), 1u) << hex(static_cast<int32_t>(sample));
  }
  for (int32_t sample : {-52000, -200811, -223906, static_cast<int32_t>(0xBFFA4326u)}) {
    EXPECT_EQ(codes.count(sample), 1u) << sample;
  }
  for (const auto& [code, where] : codes) {
    EXPECT_NE(englishText(code), "") << code << " (" << hex(code) << ") from " << where << " has no English text";
  }
}

// A translation never stands without the English text the other languages
// fall back to.
TEST(MessageCatalogue, EveryTranslatedCodeHasAnEnglishText) {
  const fs::path share = QX_PRODUCT_SHARE_DIR;
  size_t translated = 0;
  for (const fs::path& top : {share / "errors", share / "mwerrors" / "qxDMM"}) {
    for (const fs::directory_entry& language : fs::directory_iterator(top)) {
      if (!language.is_directory() || language.path().filename() == "English") continue;
      for (const fs::directory_entry& file : fs::directory_iterator(language.path())) {
        std::istringstream lines(readFile(file.path()));
        const std::string open = "<qxerror code=\"";
        for (std::string line; std::getline(lines, line);) {
          if (line.compare(0, open.size(), open) != 0) continue;
          const int32_t code = static_cast<int32_t>(std::stoll(line.substr(open.size()), nullptr, 0));
          ++translated;
          EXPECT_NE(englishText(code), "") << file.path() << ": " << line;
        }
      }
    }
  }
  EXPECT_GT(translated, 0u);
}

}  // namespace
}  // namespace cataloguetest
