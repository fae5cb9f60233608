// Files: reading regular files only, and replacing a file's content only
// once the whole document is written.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <set>
#include <sstream>

#include "impexpTestSupport.h"

namespace {

using namespace qxtest::impexp;

constexpr char kReaderUnit[] = "impexp/file/TextFileReader";
constexpr char kWriterUnit[] = "impexp/file/TextFileWriter";

class TextFiles : public ImpexpTest {
 protected:
  void SetUp() override {
    ImpexpTest::SetUp();
    char pattern[] = "/tmp/qxauxfilesXXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    directory = pattern;
  }
  void TearDown() override {
    for (const std::string& name : entries()) unlink((directory + "/" + name).c_str());
    rmdir(directory.c_str());
    ImpexpTest::TearDown();
  }

  std::set<std::string> entries() {
    std::set<std::string> names;
    DIR* dir = opendir(directory.c_str());
    if (dir == nullptr) return names;
    while (dirent* entry = readdir(dir)) {
      std::string name = entry->d_name;
      if (name != "." && name != "..") names.insert(name);
    }
    closedir(dir);
    return names;
  }

  static std::string content(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream out;
    out << in.rdbuf();
    return out.str();
  }

  static void write(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
  }

  std::string directory;
};

TEST_F(TextFiles, ImportRefusesWhatIsNoRegularFile) {
  std::string missing = directory + "/missing.json";
  expectFailure(failureOf([&] { importerExporter().importFromFile(missing.c_str()); }), ::impexp::kErrReadingFile,
                kReaderUnit, {usageText("kUsageTypeFilePath", missing)});
  std::string fifo = directory + "/fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  for (const std::string& path : {directory, fifo}) {
    SCOPED_TRACE(path);
    expectFailure(failureOf([&] { importerExporter().importFromFile(path.c_str()); }), ::impexp::kErrReadingFile,
                  kReaderUnit, {comment("Failed to read file"), usageText("kUsageTypeFilePath", path)});
  }
}

TEST_F(TextFiles, AFileHoldsTheBufferTextAndImportsBack) {
  engine.setAll();
  std::string path = directory + "/config.json";
  ASSERT_EQ(qxdmmPAL_aux_ExportAttributeConfigurationFile(engine.vi, path.c_str()), VI_SUCCESS);
  EXPECT_EQ(content(path), exportText());
  EXPECT_EQ(entries(), std::set<std::string>{"config.json"});
  ASSERT_EQ(Ivi_SetAttributeViInt32(engine.vi, "", kInt32Id, 0, 1), VI_SUCCESS);
  EXPECT_EQ(qxdmmPAL_aux_ImportAttributeConfigurationFile(engine.vi, path.c_str()), VI_SUCCESS);
  EXPECT_EQ(engine.getInt32(kInt32Id), kInt32Value);
}

TEST_F(TextFiles, ExportIntoAMissingDirectoryFails) {
  std::string path = directory + "/no/such/file.json";
  expectFailure(failureOf([&] { importerExporter().exportToFile(path.c_str()); }), ::impexp::kErrWritingFile,
                kWriterUnit, {usageText("kUsageTypeFilePath", path)});
}

TEST_F(TextFiles, AFailedExportLeavesTheOldFile) {
  std::string path = directory + "/config.json";
  write(path, "old content");
  ASSERT_EQ(Ivi_SetAttrReadCallbackViString(engine.vi, kStringId, ivitest::recordReadString), VI_SUCCESS);
  engine.recorder.scripts[kStringId].read = static_cast<ViStatus>(0xBFFA4013u);
  engine.setAll();
  EXPECT_EQ(qxdmmPAL_aux_ExportAttributeConfigurationFile(engine.vi, path.c_str()), static_cast<ViStatus>(0xBFFA4013u));
  EXPECT_EQ(content(path), "old content");
  EXPECT_EQ(entries(), std::set<std::string>{"config.json"});
}

TEST_F(TextFiles, ModeAndSymbolicLinkAreKept) {
  std::string path = directory + "/config.json";
  write(path, "old");
  ASSERT_EQ(chmod(path.c_str(), 0640), 0);
  std::string link = directory + "/link.json";
  ASSERT_EQ(symlink(path.c_str(), link.c_str()), 0);
  ASSERT_EQ(qxdmmPAL_aux_ExportAttributeConfigurationFile(engine.vi, link.c_str()), VI_SUCCESS);
  struct stat info {};
  ASSERT_EQ(lstat(link.c_str(), &info), 0);
  EXPECT_TRUE(S_ISLNK(info.st_mode));
  ASSERT_EQ(stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  EXPECT_EQ(content(path), exportText());
  EXPECT_EQ(entries(), (std::set<std::string>{"config.json", "link.json"}));

  // A new file gets 0666 less the umask.
  mode_t mask = umask(022);
  umask(mask);
  std::string fresh = directory + "/fresh.json";
  ASSERT_EQ(qxdmmPAL_aux_ExportAttributeConfigurationFile(engine.vi, fresh.c_str()), VI_SUCCESS);
  ASSERT_EQ(stat(fresh.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0666u & ~mask);
}

TEST_F(TextFiles, ADeviceIsWrittenInPlace) {
  ASSERT_EQ(qxdmmPAL_aux_ExportAttributeConfigurationFile(engine.vi, "/dev/null"), VI_SUCCESS);
  struct stat info {};
  ASSERT_EQ(stat("/dev/null", &info), 0);
  EXPECT_TRUE(S_ISCHR(info.st_mode));
}

}  // namespace
