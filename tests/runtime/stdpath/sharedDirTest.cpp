#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "allocationSweep.h"
#include "qxerr/Status.h"
#include "qxerr/tFixedStatus.h"
#include "qxrt/codes.h"
#include "qxrt/stdpath.h"
#include "qxrt/stdpathTesting.h"
#include "qxstd/String.h"

namespace {

using tDirectoryGetter = void (*)(qxhtl::String&, qxerr::Status&);

class SharedDir : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/qxshareddir-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    _dir = pattern;
    _config = _dir + "/share.dir";
    setShareDirConfigPathForTesting(_config.c_str());
  }
  void TearDown() override {
    setShareDirConfigPathForTesting(nullptr);
    std::filesystem::remove_all(_dir);
  }
  void writeConfig(const std::string& content) {
    std::ofstream(_config, std::ios::binary | std::ios::trunc) << content;
  }

  std::string _dir;
  std::string _config;
};

TEST_F(SharedDir, TrimsTheEndsOfTheFileAndKeepsItsInside) {
  const struct {
    std::string content;
    const char* expected;
  } cases[] = {
      {" /opt/qx/share/ \n", "/opt/qx/share"},
      {"/opt/qx/share", "/opt/qx/share"},
      {"\t/opt/qx/share//\r\n\n", "/opt/qx/share"},
      {std::string("/opt/qx\0\0", 9), "/opt/qx"},
      {"/", ""},
      {" \t\n ", ""},
      {"", ""},
      {"/first\n/second\n", "/first\n/second"},
      {"  relative dir / ", "relative dir"},
  };
  const tDirectoryGetter names[] = {stdpathQxShared32Dir, qxShared32Dir, qxSharedDir};
  for (const auto& c : cases) {
    writeConfig(c.content);
    for (tDirectoryGetter get : names) {
      qxerr::Status status;
      qxhtl::String out("old", status);
      get(out, status);
      EXPECT_EQ(status.code, 0);
      EXPECT_EQ(std::string(out.c_str(), out.size()), c.expected) << '"' << c.content << '"';
    }
  }
}

TEST_F(SharedDir, UnreadableConfigurationGivesTheDefaultSilently) {
  for (bool asDirectory : {false, true}) {
    if (asDirectory) {
      ASSERT_EQ(mkdir(_config.c_str(), 0700), 0);
    }
    qxerr::Status status;
    qxhtl::String out;
    qxShared32Dir(out, status);
    EXPECT_EQ(status.code, 0);
    EXPECT_EQ(status.detail, nullptr);
    EXPECT_STREQ(out.c_str(), "/usr/local/quorvex/share") << (asDirectory ? "directory" : "missing");
  }
}

TEST_F(SharedDir, ReadsTheFileOnEveryCall) {
  qxerr::Status status;
  qxhtl::String out;
  writeConfig("/one\n");
  qxSharedDir(out, status);
  EXPECT_STREQ(out.c_str(), "/one");
  writeConfig("/two\n");
  qxSharedDir(out, status);
  EXPECT_STREQ(out.c_str(), "/two");
}

TEST_F(SharedDir, AHeldErrorLeavesTheOutputAlone) {
  writeConfig("/opt/qx/share\n");
  qxerr::Status status;
  qxhtl::String out("kept", status);
  status.mergeCode(qxrt::kOsFault);
  const tDirectoryGetter getters[] = {qxShared32Dir, commonAppDataDir, tempDir};
  for (tDirectoryGetter get : getters) {
    get(out, status);
    EXPECT_STREQ(out.c_str(), "kept");
  }
  EXPECT_EQ(status.code, qxrt::kOsFault);
}

TEST_F(SharedDir, MemoryFullIsReportedNotReplacedByTheDefault) {
  writeConfig(" /opt/qx/share/\n");
  qxtest::sweepAllocationFailures(
      [](qxtest::tFailPoint& fail) {
        qxerr::Status status;
        qxhtl::String out("old", status);
        fail.arm();
        qxShared32Dir(out, status);
        fail.disarm();
        if (status.code != 0) {
          EXPECT_STREQ(out.c_str(), "old");
        } else {
          EXPECT_STREQ(out.c_str(), "/opt/qx/share");
        }
        return status.code;
      },
      {qxrt::kMemoryFull});
}

TEST_F(SharedDir, TheErrorsDirectoryLiesInTheSharedOne) {
  qxerr::Status status;
  qxhtl::String out("old", status);
  writeConfig(" /opt/qx/share/\n");
  errorsDirectory(out, status);
  EXPECT_STREQ(out.c_str(), "/opt/qx/share/errors");
  std::filesystem::remove(_config);
  errorsDirectory(out, status);
  EXPECT_STREQ(out.c_str(), "/usr/local/quorvex/share/errors");
  EXPECT_EQ(status.code, 0);

  status.mergeCode(qxrt::kOsFault);
  errorsDirectory(out, status);
  EXPECT_STREQ(out.c_str(), "/usr/local/quorvex/share/errors");
}

TEST(TempDir, FollowsTmpdirWhenSetEvenEmpty) {
  const struct {
    const char* tmpdir;  // null: unset
    const char* expected;
  } cases[] = {{nullptr, "/tmp"}, {"", ""}, {"/var/tmp/qx", "/var/tmp/qx"}};
  const char* saved = std::getenv("TMPDIR");
  std::string savedText = saved != nullptr ? saved : "";
  for (const auto& c : cases) {
    if (c.tmpdir == nullptr) {
      unsetenv("TMPDIR");
    } else {
      setenv("TMPDIR", c.tmpdir, 1);
    }
    qxerr::Status status;
    qxhtl::String out("old", status);
    tempDir(out, status);
    EXPECT_EQ(status.code, 0);
    EXPECT_STREQ(out.c_str(), c.expected);
  }
  if (saved != nullptr) {
    setenv("TMPDIR", savedText.c_str(), 1);
  } else {
    unsetenv("TMPDIR");
  }
}

TEST(CommonAppDataDir, IsTheMakersStateDirectory) {
  qxerr::Status status;
  qxhtl::String out;
  commonAppDataDir(out, status);
  EXPECT_STREQ(out.c_str(), "/var/local/quorvex");
}

}  // namespace

// The wide path belongs to the full runtime only.
#ifndef QX_TEST_AUX_RUNTIME
namespace {

TEST_F(SharedDir, WidePathIsTheDirectoryDecodedWithATrailingSlash) {
  writeConfig("/opt/qx/\xc3\xa9t\xc3\xa9\n");
  qxstd::wstring wide;
  tFixedStatus status = tFixedStatus::make();
  sharedDirWidePath(wide, status);
  EXPECT_EQ(status.code, 0);
  EXPECT_EQ(std::wstring(wide.c_str()), L"/opt/qx/\u00e9t\u00e9/");

  writeConfig("/opt/\xff");
  qxstd::wstring broken;
  tFixedStatus failed = tFixedStatus::make();
  sharedDirWidePath(broken, failed);
  EXPECT_EQ(failed.code, qxrt::kTextNotConvertible);
}

TEST_F(SharedDir, WidePathSweepEndsInMemoryFullOrTheFullText) {
  writeConfig("/opt/qx/share\n");
  qxtest::sweepAllocationFailures(
      [](qxtest::tFailPoint& fail) {
        qxstd::wstring wide;
        tFixedStatus status = tFixedStatus::make();
        fail.arm();
        sharedDirWidePath(wide, status);
        fail.disarm();
        if (status.code == 0) {
          EXPECT_EQ(std::wstring(wide.c_str()), L"/opt/qx/share/");
        }
        return static_cast<int32_t>(status.code);
      },
      {qxrt::kMemoryFull, qxrt::kStatus2MemoryFull});
}

}  // namespace
#endif
