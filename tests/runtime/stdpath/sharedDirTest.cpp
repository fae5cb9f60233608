/*
 * Checks how the shared directory is chosen: an absolute QXDMM_SHARE_DIR first, then the share
 * folder beside an installed library, then the trimmed text of the configuration file, and last a
 * built-in default. The fixture points the runtime at a configuration path of its own through
 * testing hooks; the tests change the file, the variable or the library path and call the getters
 * again. Hooks and environment outlast a single test, so whatever one sets has to be undone before
 * the next. Most calls start from a known output text, which shows whether a getter wrote, emptied
 * or left it. The remaining tests cover the paths built on that directory, the library path lookup
 * and the temporary directory.
 */
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "allocationSweep.h"
#include "fifoRelease.h"
#include "qxerr/Status.h"
#include "qxerr/tFixedStatus.h"
#include "qxneutral/installedShare.h"
#include "qxrt/codes.h"
#include "qxrt/fileUtilTesting.h"
#include "qxrt/stdpath.h"
#include "qxrt/stdpathTesting.h"
#include "qxstd/String.h"

namespace {

using tDirectoryGetter = void (*)(qxhtl::String&, qxerr::Status&);

// Each test gets a fresh folder. The configuration path in it is announced but no file is made, so
// a test that does not call writeConfig sees a missing configuration.
class SharedDir : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name over the X's, so the pattern has to be a writable array and
    // not a pointer to a literal.
    char pattern[] = "/tmp/qxshareddir-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    _dir = pattern;
    _config = _dir + "/share.dir";
    setShareDirConfigPathForTesting(_config.c_str());
  }
  // Clears the variable and both hooks even when the test stopped at an ASSERT, since gtest runs
  // TearDown after that too. The hook for file opens is not among them; the test that sets it
  // clears it itself.
  void TearDown() override {
    unsetenv("QXDMM_SHARE_DIR");
    setShareDirConfigPathForTesting(nullptr);
    setInstalledLibraryPathForTesting(nullptr);
    std::filesystem::remove_all(_dir);
  }
  // Binary mode passes NUL and non-ASCII bytes through unchanged. The temporary stream closes at
  // the end of the statement, so the content is on disk before a getter reads it.
  void writeConfig(const std::string& content) {
    std::ofstream(_config, std::ios::binary | std::ios::trunc) << content;
  }

  std::string _dir;
  std::string _config;
};

// Blanks, line ends, NULs and slashes go from the end in any mix: "  relative dir / " loses a
// blank, the slash and another blank. At the front only blanks go, so the leading slash of a path
// stays, while "/" alone counts as a trailing slash and leaves an empty text. The NUL row passes
// its length, 7 characters plus 2 NULs, because a plain literal would end at the first NUL.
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
      // Built from pointer and size: comparing c_str() alone would hide NULs left at the end.
      EXPECT_EQ(std::string(out.c_str(), out.size()), c.expected) << '"' << c.content << '"';
    }
  }
}

// The value is trimmed like the file's text and taken only if an absolute path remains. "/" trims
// to nothing and so falls through to the file, whereas the same text in the file is accepted as an
// empty directory.
TEST_F(SharedDir, AnAbsoluteDirectoryInTheEnvironmentWinsOverTheFile) {
  writeConfig("/from/file\n");
  const struct {
    const char* value;
    const char* expected;
  } cases[] = {
      {"/from/environment", "/from/environment"},
      {" \t/from/environment//\n", "/from/environment"},
      {"relative/share", "/from/file"},
      {"  relative", "/from/file"},
      {"", "/from/file"},
      {" \t ", "/from/file"},
      {"/", "/from/file"},
      {"//", "/from/file"},
  };
  const tDirectoryGetter names[] = {stdpathQxShared32Dir, qxShared32Dir, qxSharedDir};
  for (const auto& c : cases) {
    ASSERT_EQ(setenv("QXDMM_SHARE_DIR", c.value, 1), 0);
    for (tDirectoryGetter get : names) {
      qxerr::Status status;
      qxhtl::String out;
      get(out, status);
      EXPECT_EQ(status.code, 0);
      EXPECT_STREQ(out.c_str(), c.expected) << '"' << c.value << '"';
    }
  }
  // Read on every call.
  ASSERT_EQ(setenv("QXDMM_SHARE_DIR", "/first", 1), 0);
  qxerr::Status status;
  qxhtl::String out;
  qxShared32Dir(out, status);
  EXPECT_STREQ(out.c_str(), "/first");
  unsetenv("QXDMM_SHARE_DIR");
  qxShared32Dir(out, status);
  EXPECT_STREQ(out.c_str(), "/from/file");
}

// The observer below captures nothing, so it reaches the file's path through this variable.
std::string gSharePointer;

// A share pointer that is missing, names no regular file or is cut while it
// is read gives the default at once: a FIFO nobody writes is not waited on.
TEST_F(SharedDir, UnreadableConfigurationGivesTheDefaultSilently) {
  gSharePointer = _config;
  const struct {
    const char* what;
    std::function<void()> make;
    bool cutWhileRead;
  } cases[] = {
      {.what = "missing", .make = [] {}, .cutWhileRead = false},
      {.what = "a folder", .make = [&] { ASSERT_EQ(mkdir(_config.c_str(), 0700), 0); }, .cutWhileRead = false},
      {.what = "a FIFO", .make = [&] { ASSERT_EQ(mkfifo(_config.c_str(), 0600), 0); }, .cutWhileRead = false},
      {.what = "cut while it is read", .make = [&] { writeConfig("/opt/qx/share\n"); }, .cutWhileRead = true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Takes away the folder or FIFO of the row before; mkdir and mkfifo would fail on an existing
    // name.
    std::filesystem::remove_all(_config);
    c.make();
    if (c.cutWhileRead) {
      // Cuts the 14 bytes of "/opt/qx/share\n" to the 4 of "/opt". The getter must then give the
      // default, not the shorter path, which would look like a valid directory.
      observeWholeFileOpensForTesting([](int) { EXPECT_EQ(truncate(gSharePointer.c_str(), 4), 0); });
    }
    qxerr::Status status;
    qxhtl::String out;
    EXPECT_TRUE(qxtest::returnsWithoutAWriter(_config, [&] { qxShared32Dir(out, status); }));
    // Cleared within the loop, so that the observer stays limited to its own row and does not
    // truncate files in later tests.
    observeWholeFileOpensForTesting(nullptr);
    EXPECT_EQ(status.code, 0);
    EXPECT_EQ(status.detail, nullptr);
    EXPECT_STREQ(out.c_str(), "/usr/local/quorvex/share");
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

// A status that already holds an error makes each getter return without writing, including the two
// that do not depend on the configuration file. The output gets its text before the error is
// merged, because its constructor takes the same status.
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

// Only two outcomes are allowed at each failing allocation: the memory code with the old text, or
// success with the configured directory. Falling back to the default would hide the shortage and
// send the caller to the wrong folder.
TEST_F(SharedDir, MemoryFullIsReportedNotReplacedByTheDefault) {
  writeConfig(" /opt/qx/share/\n");
  qxtest::sweepAllocationFailures(
      [](qxtest::tFailPoint& fail) {
        qxerr::Status status;
        qxhtl::String out("old", status);
        // Armed after the output is built, so the failures hit the getter's allocations and not
        // the test's own.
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

// "/errors" is appended to the directory after trimming, so " /opt/qx/share/\n" gives no double
// slash. Without the file the default directory takes its place and the status stays free of
// error.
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

// A library installed at <prefix>/lib/ takes <prefix>/share as the shared
// directory when that holds the driver's message files: over the
// configuration file, under an absolute QXDMM_SHARE_DIR.
TEST_F(SharedDir, AnInstalledLibraryFindsTheCatalogueBesideItsFolder) {
  // The blank in the folder name checks that the path is used whole. No library file is made here:
  // the hook supplies only its path, and what exists under share/ decides.
  const std::string prefix = _dir + "/moved prefix";
  const std::string library = prefix + "/lib/libqxdmmPAL.so";
  writeConfig("/from/file\n");
  struct tCase {
    const char* what;
    const char* libraryPath;  // null: the test program's own, which has none
    const char* holds;        // the folder made below <prefix>/share, null: none
    const char* variable;     // QXDMM_SHARE_DIR, null: unset
    std::string expected;
  };
  const tCase cases[] = {
      {"installed with its catalogue", library.c_str(), "mwerrors", nullptr, prefix + "/share"},
      {"the variable wins", library.c_str(), "mwerrors", "/from/environment", "/from/environment"},
      {"a relative variable is ignored", library.c_str(), "mwerrors", "relative", prefix + "/share"},
      {"share/ without the catalogue", library.c_str(), "qx-dmm", nullptr, "/from/file"},
      {"no share/ beside it", library.c_str(), nullptr, nullptr, "/from/file"},
      {"a program's own copy", nullptr, "mwerrors", nullptr, "/from/file"},
  };
  const tDirectoryGetter names[] = {stdpathQxShared32Dir, qxShared32Dir, qxSharedDir};
  for (const tCase& c : cases) {
    // Each row starts without the folder of the row before; a leftover "mwerrors" would make the
    // later rows find a catalogue.
    std::filesystem::remove_all(prefix);
    if (c.holds != nullptr) {
      ASSERT_TRUE(std::filesystem::create_directories(prefix + "/share/" + c.holds));
    }
    setInstalledLibraryPathForTesting(c.libraryPath);
    if (c.variable != nullptr) {
      ASSERT_EQ(setenv("QXDMM_SHARE_DIR", c.variable, 1), 0);
    } else {
      unsetenv("QXDMM_SHARE_DIR");
    }
    for (tDirectoryGetter get : names) {
      qxerr::Status status;
      qxhtl::String out("old", status);
      get(out, status);
      EXPECT_EQ(status.code, 0) << c.what;
      EXPECT_EQ(std::string(out.c_str()), c.expected) << c.what;
    }
  }
}

// The file name and its folder are dropped and "share" is added: /p/lib/deeper/libqxsldu.so gives
// /p/lib/share, not /p/share, so the search does not climb further. The result counts only if it
// holds the named entry as a folder, which is why the plain file called qx-dmm is refused.
// Relative paths and a library directly below "/" give none.
TEST_F(SharedDir, TheInstalledShareFolderIsTheOneBesideTheLibrarysFolder) {
  std::filesystem::create_directories(_dir + "/p/share/qx-dmm");
  std::filesystem::create_directories(_dir + "/p/lib/share/qx-dmm");
  std::filesystem::create_directories(_dir + "/p/lib/deeper");
  std::filesystem::create_directories(_dir + "/file/share");
  std::ofstream(_dir + "/file/share/qx-dmm") << "not a folder";
  const struct {
    std::string library;
    const char* expected;  // below _dir; null: none
  } cases[] = {
      {_dir + "/p/lib/libqxsldu.so.22.5.0", "/p/share"},
      {_dir + "/p/lib/deeper/libqxsldu.so", "/p/lib/share"},
      {_dir + "/p/libqxsldu.so", nullptr},
      {_dir + "/file/lib/libqxsldu.so", nullptr},
      {"libqxsldu.so", nullptr},
      {"lib/libqxsldu.so", nullptr},
      {"/libqxsldu.so", nullptr},
  };
  for (const auto& c : cases) {
    setInstalledLibraryPathForTesting(c.library.c_str());
    qxerr::Status status;
    qxhtl::String out("old", status);
    const bool found = installedShareDir("qx-dmm", out, status);
    EXPECT_EQ(status.code, 0) << c.library;
    EXPECT_EQ(found, c.expected != nullptr) << c.library;
    // Without a match the output keeps "old", so a caller can have its fallback in place before
    // asking.
    EXPECT_EQ(std::string(out.c_str()), c.expected != nullptr ? _dir + c.expected : "old") << c.library;
  }
  // A held error looks for nothing.
  setInstalledLibraryPathForTesting((_dir + "/p/lib/libqxsldu.so").c_str());
  qxerr::Status held;
  qxhtl::String out("kept", held);
  held.mergeCode(qxrt::kOsFault);
  EXPECT_FALSE(installedShareDir("qx-dmm", out, held));
  EXPECT_STREQ(out.c_str(), "kept");
}

// The loader's real path of the library an address lies in; none for the
// program, whose folder says nothing of an installation.
TEST(InstalledShare, ALibrarysPathIsItsRealPathAndAProgramHasNone) {
  qxneutral::tPathBuffer path;
  // The address of dladdr1 stands for any address inside the C library, which the program has
  // loaded anyway.
  ASSERT_TRUE(qxneutral::libraryPathOf(reinterpret_cast<const void*>(&dladdr1), path));
  // Copied out, because the same buffer is handed to the calls below.
  const std::string libc = path;
  EXPECT_EQ(libc.front(), '/');
  EXPECT_EQ(libc.substr(libc.rfind('/')), "/libc.so.6");
  // With a null buffer realpath allocates the result, which the caller has to free. Equality shows
  // that no symbolic link is left in the path.
  char* real = realpath(libc.c_str(), nullptr);
  ASSERT_NE(real, nullptr);
  EXPECT_EQ(libc, real);
  std::free(real);

  // Static, so that its address lies in the program's image and not on the stack. The second call
  // asks the same with the address of a function.
  static const int kInTheProgram = 0;
  EXPECT_FALSE(qxneutral::libraryPathOf(&kInTheProgram, path));
  EXPECT_FALSE(qxneutral::libraryPathOf(reinterpret_cast<const void*>(&installedShareDir), path));
}

// An empty TMPDIR is a value and gives an empty directory; only an unset one gives "/tmp".
TEST(TempDir, FollowsTmpdirWhenSetEvenEmpty) {
  const struct {
    const char* tmpdir;  // null: unset
    const char* expected;
  } cases[] = {{nullptr, "/tmp"}, {"", ""}, {"/var/tmp/qx", "/var/tmp/qx"}};
  const char* saved = std::getenv("TMPDIR");
  // The text is copied at once, since setenv and unsetenv may invalidate what getenv returned.
  // Afterwards the old pointer serves only to tell whether the variable was set.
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

// The bytes c3 a9 are UTF-8 for U+00E9, so two bytes become one wide character; the line end is
// trimmed before the slash is added. The byte ff cannot occur in UTF-8, so the second text fails
// with a code of its own instead of being cut or replaced.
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

// The sweep accepts either of two memory codes here, unlike the narrow getter's, which allows one.
// On success the whole text must be there, including the added slash.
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
