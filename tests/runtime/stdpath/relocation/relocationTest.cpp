// The standard-directory table with the fake relocation library on the
// library path. The fake answers per key as QXRELOCATIONS_FAKE says; each
// test sets it before the table's first use, and every test of the process's
// table runs in a process of its own, so it builds the table afresh.
#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <latch>
#include <string>
#include <thread>
#include <vector>

#include "allocationSweep.h"
#include "fifoRelease.h"
#include "heldDescriptor.h"
#include "ownProcess.h"
#include "qxerr/Status.h"
#include "qxrt/codes.h"
#include "qxrt/stdpath.h"
#include "qxrt/stdpathTable.h"
#include "qxrt/stdpathTesting.h"

namespace {

constexpr char kFake[] = "libqxrelocations.so.0";

// Keeps the fake loaded, so its call count outlives the table's dlclose.
class tFakeHandle {
 public:
  tFakeHandle() : _handle(dlopen(kFake, RTLD_NOW)) {}
  ~tFakeHandle() {
    if (_handle != nullptr) dlclose(_handle);
  }
  bool loaded() const { return _handle != nullptr; }
  int calls() const { return reinterpret_cast<int (*)()>(dlsym(_handle, "qxrelocations_fakeCalls"))(); }

 private:
  void* _handle;
};

bool fakeIsLoaded() {
  void* handle = dlopen(kFake, RTLD_NOW | RTLD_NOLOAD);
  if (handle == nullptr) return false;
  dlclose(handle);
  return true;
}

std::string current(const char* key) {
  qxerr::Status ignored;
  const stdpathTable& table = stdpathTable::instance(ignored);
  const stdpathEntry* entry = table.find(key);
  return entry != table.end() ? entry->current.c_str() : "<missing>";
}

class Relocation : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/qxreloc-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    _root = pattern;
  }
  void TearDown() override {
    unsetenv("QXRELOCATIONS_FAKE");
    unsetenv("QXDMM_SHARED_STATE_DIR");
    setInstalledLibraryPathForTesting(nullptr);
    std::filesystem::remove_all(_root);
  }
  static void answer(const std::string& config) { setenv("QXRELOCATIONS_FAKE", config.c_str(), 1); }
  void writeFile(const std::string& path, const std::string& content) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << content;
  }

  std::string _root;
};

TEST_F(Relocation, PositiveAnswersRelocateAndServeVersionFiles) {
  if (!qxtest::inAProcessOfItsOwn()) return;
  answer("datarootdir=text:" + _root + ";bindir=text:/opt/qx/bin");
  writeFile(_root + "/qxdmmPAL/version/qxdmm.txt", "22.5.0f55\n");

  qxerr::Status status;
  qxhtl::String out;
  stdpathDatarootDir(out, status);
  EXPECT_EQ(status.code, 0);
  EXPECT_EQ(out.c_str(), _root);
  EXPECT_EQ(current("bindir"), "/opt/qx/bin");
  EXPECT_EQ(current("sbindir"), "/usr/sbin");
  // The default stays beside the relocated value.
  EXPECT_STREQ(stdpathTable::instance(status).find("bindir")->value.c_str(), "/usr/bin");

  readComponentVersionFile("qxdmm", "qxdmmPAL", out, status);
  EXPECT_EQ(status.code, 0);
  EXPECT_STREQ(out.c_str(), "22.5.0f55\n");

  qxerr::Status missing;
  out.assign("old", missing);
  readComponentVersionFile("nosuch", "qxdmmPAL", out, missing);
  EXPECT_EQ(missing.code, kVersionFileNotFound);
  EXPECT_EQ(missing.detail, nullptr);
  EXPECT_STREQ(out.c_str(), "");

  // A version path that names no regular file counts as missing, at once: a
  // FIFO nobody writes is not waited on.
  ASSERT_EQ(mkdir((_root + "/qxdmmPAL/version/folder.txt").c_str(), 0700), 0);
  ASSERT_EQ(mkfifo((_root + "/qxdmmPAL/version/fifo.txt").c_str(), 0600), 0);
  for (const char* name : {"folder", "fifo"}) {
    SCOPED_TRACE(name);
    qxerr::Status refused;
    EXPECT_TRUE(qxtest::returnsWithoutAWriter(_root + "/qxdmmPAL/version/" + name + ".txt",
                                              [&] { readComponentVersionFile(name, "qxdmmPAL", out, refused); }));
    EXPECT_EQ(refused.code, kVersionFileNotFound);
    EXPECT_STREQ(out.c_str(), "");
  }
}

// QXDMM_SHARED_STATE_DIR replaces "sharedstatedir" after the relocation; only
// an absolute path of at most 254 bytes is taken, anything else fails the
// table. Each row builds a table of its own.
TEST_F(Relocation, TheSharedStateOverride) {
  const std::string longest = "/" + std::string(253, 'a');
  const std::string tooLong = longest + "a";
  struct tCase {
    const char* what;
    const char* relocation;
    const char* value;  // null: unset
    std::string expected;
    int32_t code;
  };
  const tCase cases[] = {
      {"unset", "", nullptr, "/var/lib", 0},
      {"set", "", "/srv/qx state", "/srv/qx state", 0},
      {"wins over a relocation", "sharedstatedir=text:/opt/state", "/srv/qx", "/srv/qx", 0},
      {"empty counts as unset", "sharedstatedir=text:/opt/state", "", "/opt/state", 0},
      {"254 bytes", "", longest.c_str(), longest, 0},
      {"255 bytes", "", tooLong.c_str(), "/var/lib", qxrt::kResourceNotFound},
      {"relative", "sharedstatedir=text:/opt/state", "state", "/opt/state", qxrt::kResourceNotFound},
      {"a failed relocation keeps its error", "libdir=fail", "/srv/qx", "/var/lib", qxrt::kResourceNotFound},
  };
  for (const tCase& c : cases) {
    answer(c.relocation);
    if (c.value == nullptr) {
      unsetenv("QXDMM_SHARED_STATE_DIR");
    } else {
      setenv("QXDMM_SHARED_STATE_DIR", c.value, 1);
    }
    stdpathTable table;
    table.load(tStdpathDuplicates::kAppend);
    EXPECT_EQ(table.loadStatus().code, c.code) << c.what;
    EXPECT_STREQ(table.find("sharedstatedir")->current.c_str(), c.expected.c_str()) << c.what;
    EXPECT_STREQ(table.find("sharedstatedir")->value.c_str(), "/var/lib") << c.what;
  }
}

// An installed library's own data root gives way to the relocation's
// answer; a relocation that does not answer for it keeps it. Each row builds
// a table of its own.
TEST_F(Relocation, AnAnswerWinsOverTheInstalledDataRoot) {
  const std::string library = _root + "/prefix/lib/libqxsldu.so.22.5.0";
  ASSERT_TRUE(std::filesystem::create_directories(_root + "/prefix/share/qx-dmm"));
  const std::string installed = _root + "/prefix/share";
  const struct {
    const char* relocation;
    std::string expected;
    int32_t code;
  } cases[] = {
      {"", installed, 0},
      {"bindir=text:/opt/qx/bin", installed, 0},
      {"datarootdir=zero", installed, 0},
      {"datarootdir=text:/opt/data", "/opt/data", 0},
      {"libdir=fail", installed, qxrt::kResourceNotFound},
  };
  setInstalledLibraryPathForTesting(library.c_str());
  for (const auto& c : cases) {
    answer(c.relocation);
    stdpathTable table;
    table.load(tStdpathDuplicates::kAppend);
    EXPECT_EQ(table.loadStatus().code, c.code) << c.relocation;
    EXPECT_STREQ(table.find("datarootdir")->current.c_str(), c.expected.c_str()) << c.relocation;
  }
}

TEST_F(Relocation, ARejectedSharedStateOverrideFailsEveryCaller) {
  if (!qxtest::inAProcessOfItsOwn()) return;
  setenv("QXDMM_SHARED_STATE_DIR", "relative/state", 1);
  for (int caller = 0; caller < 2; ++caller) {
    qxerr::Status status;
    qxhtl::String out("old", status);
    stdpathSharedStateDir(out, status);
    EXPECT_EQ(status.code, qxrt::kResourceNotFound);
    // The variable, its value, the reason and what to do, for the user.
    EXPECT_STREQ(status.detail,
                 R"({"error_constant":"qxapalerr_resourceNotFound","file":"stdpath_util","line":203,)"
                 R"("component":"qxdmmPAL","translator":"mxlator_qxDMM","translator_info":{"is_debug":"0",)"
                 R"("version":1,"ordered_data":[{"type":"usage","usage":"QXDMM_SHARED_STATE_DIR",)"
                 R"("value":"relative/state","value_type":"string"},{"type":"usage","usage":"Reason",)"
                 R"("value":"not an absolute path","value_type":"string"},{"type":"usage","usage":"What to do",)"
                 R"("value":"set QXDMM_SHARED_STATE_DIR to the absolute path of a directory of your own (at most )"
                 R"(254 bytes), or unset it to use /var/lib","value_type":"string"}]}})");
    EXPECT_STREQ(out.c_str(), "old");
    // Other keys fail alike: the table's status reaches every caller.
    qxerr::Status other;
    stdpathDatarootDir(out, other);
    EXPECT_EQ(other.code, qxrt::kResourceNotFound);
  }
}

// A first build whose process has no free descriptor cannot open the
// library, which may well be there: the table fails then, and the next
// caller, with a descriptor free, builds it with the library's answers.
TEST_F(Relocation, ALibraryTheLoaderCouldNotOpenForLackOfDescriptorsIsLoadedByTheNextCaller) {
  if (!qxtest::inAProcessOfItsOwn()) return;
  answer("bindir=text:/opt/qx/bin");
  rlimit original{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &original), 0);
  // The lowest descriptor free now is the limit: every one below is open.
  const int free = open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(free, 0);
  close(free);
  rlimit lowered = original;
  lowered.rlim_cur = static_cast<rlim_t>(free);
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &lowered), 0);
  qxerr::Status first;
  qxhtl::String out;
  stdpathSharedStateDir(out, first);
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &original), 0);
  EXPECT_TRUE(first.isError());
  qxerr::Status again;
  stdpathSharedStateDir(out, again);
  EXPECT_EQ(again.code, 0);
  EXPECT_EQ(current("bindir"), "/opt/qx/bin");
}

TEST_F(Relocation, TheLibraryIsClosedAfterTheBuild) {
  if (!qxtest::inAProcessOfItsOwn()) return;
  answer("bindir=text:/opt/qx/bin");
  qxerr::Status status;
  stdpathTable::instance(status);
  EXPECT_EQ(current("bindir"), "/opt/qx/bin");
  EXPECT_FALSE(fakeIsLoaded());
}

TEST_F(Relocation, ZeroKeepsEveryDefaultAndEveryKeyIsAskedOnce) {
  if (!qxtest::inAProcessOfItsOwn()) return;
  tFakeHandle fake;
  ASSERT_TRUE(fake.loaded());
  answer("prefixdir=zero;datarootdir=zero");
  qxerr::Status status;
  const stdpathTable& table = stdpathTable::instance(status);
  EXPECT_EQ(status.code, 0);
  EXPECT_EQ(fake.calls(), 19);
  for (const stdpathEntry& entry : table) EXPECT_STREQ(entry.current.c_str(), entry.value.c_str());
  EXPECT_EQ(current("sharedstatedir"), "/var/lib");
}

TEST_F(Relocation, ANegativeAnswerStopsTheRelocationForEveryCaller) {
  if (!qxtest::inAProcessOfItsOwn()) return;
  tFakeHandle fake;
  ASSERT_TRUE(fake.loaded());
  answer("bindir=text:/opt/qx/bin;libdir=fail;datadir=text:/opt/qx/data");
  for (int caller = 0; caller < 2; ++caller) {
    qxerr::Status status;
    qxhtl::String out("old", status);
    stdpathSharedStateDir(out, status);
    EXPECT_EQ(status.code, qxrt::kResourceNotFound);
    EXPECT_STREQ(status.detail, R"({"error_constant":"qxapalerr_resourceNotFound","file":"stdpath_util","line":187,)"
                                R"("component":"qxdmmPAL"})");
    EXPECT_STREQ(out.c_str(), "old");
  }
  // prefixdir, execprefixdir, bindir, sbindir, libdir; nothing after the failure.
  EXPECT_EQ(fake.calls(), 5);
  EXPECT_EQ(current("bindir"), "/opt/qx/bin");
  EXPECT_EQ(current("datadir"), "/usr/share");

  qxerr::Status failed;
  const stdpathTable& table = stdpathTable::instance(failed);
  qxerr::Status fresh;
  qxhtl::String out;
  EXPECT_TRUE(table.lookup("sharedstatedir", out, fresh));
  EXPECT_STREQ(out.c_str(), "/var/lib");
}

TEST_F(Relocation, AnUnterminatedAnswerIsCutAtTheBuffersLastByte) {
  if (!qxtest::inAProcessOfItsOwn()) return;
  answer("sysconfdir=unterminated");
  qxerr::Status status;
  stdpathTable::instance(status);
  EXPECT_EQ(status.code, 0);
  EXPECT_EQ(current("sysconfdir"), std::string(254, 'x'));
}

TEST_F(Relocation, RacingFirstCallersBuildOneTable) {
  if (!qxtest::inAProcessOfItsOwn()) return;
  tFakeHandle fake;
  ASSERT_TRUE(fake.loaded());
  answer("runstatedir=text:/run");
  constexpr int kThreads = 8;
  std::latch start(kThreads);
  std::vector<const stdpathTable*> seen(kThreads);
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back([&, i] {
      start.arrive_and_wait();
      qxerr::Status status;
      seen[i] = &stdpathTable::instance(status);
    });
  }
  for (auto& t : threads) t.join();
  for (const stdpathTable* table : seen) EXPECT_EQ(table, seen[0]);
  EXPECT_EQ(fake.calls(), 19);
  EXPECT_EQ(seen[0]->size(), 19u);
  EXPECT_EQ(current("runstatedir"), "/run");
}

// The path field holds 99 characters; one more must not open the file that
// the cut path names.
TEST_F(Relocation, AVersionPathThatDoesNotFitIsRefusedNotCut) {
  if (!qxtest::inAProcessOfItsOwn()) return;
  answer("datarootdir=text:" + _root);
  const std::string prefix = _root + "/qxdmmPAL/version/";
  const size_t fits = 99 - prefix.size() - 4;  // ".txt"
  const std::string exact(fits, 'n');
  const std::string tooLong(fits + 1, 'n');
  writeFile(prefix + exact + ".txt", "right");
  // What the first 99 characters of the longer path name.
  writeFile((prefix + tooLong + ".txt").substr(0, 99), "wrong");

  qxerr::Status status;
  qxhtl::String out;
  readComponentVersionFile(exact.c_str(), "qxdmmPAL", out, status);
  EXPECT_EQ(status.code, 0);
  EXPECT_STREQ(out.c_str(), "right");

  readComponentVersionFile(tooLong.c_str(), "qxdmmPAL", out, status);
  EXPECT_EQ(status.code, kVersionFileNotFound);
  EXPECT_STREQ(out.c_str(), "");
}

// A program the host starts from another thread while a version file is
// read must not inherit its descriptor.
TEST_F(Relocation, AVersionFileIsOpenedCloseOnExec) {
  if (!qxtest::inAProcessOfItsOwn()) return;
  answer("datarootdir=text:" + _root);
  std::filesystem::create_directories(_root + "/qxsldu/version");
  qxerr::Status status;
  stdpathTable::instance(status);
  ASSERT_EQ(status.code, 0);
  qxhtl::String out;
  const qxtest::tHeldDescriptor held = qxtest::whileReading(_root + "/qxsldu/version/qxsldu.txt", "22.5.0f55\n", [&] {
    readComponentVersionFile("qxsldu", "qxsldu", out, status);
  });
  EXPECT_TRUE(held.seen);
  EXPECT_TRUE(held.closeOnExec);
  EXPECT_EQ(status.code, 0);
  EXPECT_STREQ(out.c_str(), "22.5.0f55\n");
}

TEST_F(Relocation, VersionFileUnderMemoryFull) {
  if (!qxtest::inAProcessOfItsOwn()) return;
  answer("datarootdir=text:" + _root);
  writeFile(_root + "/qxsldu/version/qxsldu.txt", std::string(700, 'v'));
  qxerr::Status ready;
  stdpathTable::instance(ready);
  ASSERT_EQ(ready.code, 0);
  qxtest::sweepAllocationFailures(
      [](qxtest::tFailPoint& fail) {
        qxerr::Status status;
        qxhtl::String out;
        fail.arm();
        readComponentVersionFile("qxsldu", "qxsldu", out, status);
        fail.disarm();
        if (status.code == 0) {
          EXPECT_EQ(out.size(), 700u);
        }
        return status.code;
      },
      {qxrt::kMemoryFull});
}

}  // namespace
