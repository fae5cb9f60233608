// The table without a relocation library (none is on this executable's path).
#include <gtest/gtest.h>

#include <filesystem>
#include <latch>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "allocationSweep.h"
#include "ownProcess.h"
#include "qxerr/Status.h"
#include "qxhtl/BasicString.h"
#include "qxrt/codes.h"
#include "qxrt/stdpath.h"
#include "qxrt/stdpathTable.h"
#include "qxrt/stdpathTesting.h"
#include "runtimeCopy.h"

namespace {

// Without a relocation library every built-in key is there once, resolves
// through lookup and holds its default as its current value.
TEST(StdpathTable, EveryBuiltInKeyResolvesToItsDefault) {
  qxerr::Status status;
  const stdpathTable& table = stdpathTable::instance(status);
  EXPECT_EQ(status.code, 0);
  EXPECT_EQ(table.size(), 19u);
  std::set<std::string> keys;
  for (const stdpathEntry& entry : table) {
    const std::string key = entry.key.c_str();
    SCOPED_TRACE(key);
    EXPECT_TRUE(keys.insert(key).second);
    EXPECT_EQ(key.substr(key.size() - 3), "dir");
    EXPECT_STREQ(entry.current.c_str(), entry.value.c_str());
    const std::string value = entry.value.c_str();
    EXPECT_TRUE(value.rfind("/usr", 0) == 0 || value.rfind("/etc", 0) == 0 || value.rfind("/var", 0) == 0);
    qxerr::Status lookupStatus;
    qxhtl::String found;
    EXPECT_TRUE(table.lookup(key.c_str(), found, lookupStatus));
    EXPECT_EQ(lookupStatus.code, 0);
    EXPECT_EQ(std::string(found.c_str()), value);
  }
  // The documented defaults the libraries rely on.
  const std::pair<const char*, const char*> documented[] = {
      {"prefixdir", "/usr"},
      {"multiarchlibdir", "/usr/lib/x86_64-linux-gnu"},
      {"sharedstatedir", "/var/lib"},
      {"datarootdir", "/usr/share"},
  };
  for (const auto& [key, value] : documented) {
    qxerr::Status lookupStatus;
    qxhtl::String found;
    EXPECT_TRUE(table.lookup(key, found, lookupStatus)) << key;
    EXPECT_STREQ(found.c_str(), value) << key;
  }
  EXPECT_STREQ(table.begin()->key.c_str(), "prefixdir");
}

TEST(StdpathTable, GettersAnswerTheCurrentValues) {
  const struct {
    void (*get)(qxhtl::String&, qxerr::Status&);
    const char* expected;
  } cases[] = {{stdpathMultiarchLibDir, "/usr/lib/x86_64-linux-gnu"},
               {stdpathDatarootDir, "/usr/share"},
               {stdpathSharedStateDir, "/var/lib"}};
  for (const auto& c : cases) {
    qxerr::Status status;
    qxhtl::String out("old", status);
    c.get(out, status);
    EXPECT_EQ(status.code, 0);
    EXPECT_STREQ(out.c_str(), c.expected);
  }
}

TEST(StdpathTable, LookupOfAMissingKeyGivesOsFaultWithoutDetail) {
  qxerr::Status status;
  qxhtl::String out("kept", status);
  const stdpathTable& table = stdpathTable::instance(status);
  for (const char* key : {"nosuchdir", "lib", "libdir/", ""}) {
    qxerr::Status lookupStatus;
    EXPECT_FALSE(table.lookup(key, out, lookupStatus)) << key;
    EXPECT_EQ(lookupStatus.code, qxrt::kOsFault);
    EXPECT_EQ(lookupStatus.detail, nullptr);
    EXPECT_STREQ(out.c_str(), "kept");
  }
}

TEST(StdpathTable, FindMatchesWholeKeysAndTheFirstOfDuplicates) {
  qxerr::Status status;
  stdpathTable table;
  ASSERT_TRUE(table.append("libdir", "/first", tStdpathDuplicates::kAppend, status));
  ASSERT_TRUE(table.append("libdir", "/second", tStdpathDuplicates::kAppend, status));
  ASSERT_TRUE(table.append("", "/empty", tStdpathDuplicates::kAppend, status));
  ASSERT_TRUE(table.append("libdir", "/third", tStdpathDuplicates::kSkip, status));
  EXPECT_EQ(table.size(), 3u);
  EXPECT_STREQ(table.find("libdir")->value.c_str(), "/first");
  EXPECT_STREQ(table.find("")->value.c_str(), "/empty");
  EXPECT_EQ(table.find("lib"), table.end());
  EXPECT_EQ(table.find("libdirs"), table.end());

  // A key that is missing is appended with the text as its default.
  ASSERT_TRUE(table.setCurrent("newdir", "/new", tStdpathDuplicates::kAppend, status));
  EXPECT_STREQ(table.find("newdir")->value.c_str(), "/new");
  ASSERT_TRUE(table.setCurrent("libdir", "/moved", tStdpathDuplicates::kAppend, status));
  EXPECT_STREQ(table.find("libdir")->current.c_str(), "/moved");
  EXPECT_STREQ(table.find("libdir")->value.c_str(), "/first");
  EXPECT_EQ(status.code, 0);
}

// The library's table takes a key that is already there a second time in
// the full runtime, not in the auxiliary set.
TEST(StdpathTable, TheProfileDecidesWhetherAKeyIsAddedTwice) {
  qxerr::Status status;
  stdpathTable table;
  table.load(qxrt::kRuntimeProfile.stdpathDuplicates);
  ASSERT_EQ(table.size(), 19u);
  EXPECT_TRUE(table.append("bindir", "/again", qxrt::kRuntimeProfile.stdpathDuplicates, status));
  EXPECT_EQ(table.size(), kAuxRuntime ? 19u : 20u);
  EXPECT_STREQ(table.find("bindir")->value.c_str(), "/usr/bin");
}

// A folder to install into; whatever the verdict, later tests see the
// copy's own library path and no folder.
class tInstalledPrefix {
 public:
  tInstalledPrefix() {
    char pattern[] = "/tmp/qxinstalled-XXXXXX";
    if (mkdtemp(pattern) != nullptr) prefix = pattern;
  }
  ~tInstalledPrefix() {
    setInstalledLibraryPathForTesting(nullptr);
    if (!prefix.empty()) std::filesystem::remove_all(prefix);
  }
  tInstalledPrefix(const tInstalledPrefix&) = delete;
  tInstalledPrefix& operator=(const tInstalledPrefix&) = delete;

  std::string prefix;
};

// An installed library's data root is the share folder beside its folder
// when that holds the product's folder; nothing else moves, and the default
// stays beside it.
TEST(StdpathTable, AnInstalledLibrarysDataRootIsItsInstallationsShareFolder) {
  tInstalledPrefix installed;
  ASSERT_FALSE(installed.prefix.empty());
  const std::string& prefix = installed.prefix;
  const std::string library = prefix + "/lib/libqxsldu.so.22.5.0";
  const struct {
    const char* holds;  // the folder made below <prefix>/share, null: none
    std::string expected;
  } cases[] = {{"qx-dmm", prefix + "/share"}, {"mwerrors", "/usr/share"}, {nullptr, "/usr/share"}};
  setInstalledLibraryPathForTesting(library.c_str());
  for (const auto& c : cases) {
    std::filesystem::remove_all(prefix + "/share");
    if (c.holds != nullptr) {
      ASSERT_TRUE(std::filesystem::create_directories(prefix + "/share/" + c.holds));
    }
    stdpathTable table;
    table.load(qxrt::kRuntimeProfile.stdpathDuplicates);
    SCOPED_TRACE(c.holds != nullptr ? c.holds : "nothing");
    EXPECT_EQ(table.loadStatus().code, 0);
    EXPECT_EQ(table.size(), 19u);
    EXPECT_STREQ(table.find("datarootdir")->current.c_str(), c.expected.c_str());
    EXPECT_STREQ(table.find("datarootdir")->value.c_str(), "/usr/share");
    for (const stdpathEntry& entry : table) {
      if (std::string(entry.key.c_str()) != "datarootdir") {
        EXPECT_STREQ(entry.current.c_str(), entry.value.c_str());
      }
    }
  }
}

// The folder an installed library looked for its data in first is named as
// skipped only while the data root is still the built-in one: the
// installation has a share folder without the product's folder, and nothing
// moved the data root.
TEST(StdpathTable, AnInstalledLibraryNamesTheDataFolderItsDataRootSkipped) {
  tInstalledPrefix installed;
  ASSERT_FALSE(installed.prefix.empty());
  const std::string& prefix = installed.prefix;
  const std::string library = prefix + "/lib/libqxsldu.so.22.5.0";
  const struct {
    const char* why;
    const char* library;    // the hook's path, null: the program's own (none)
    const char* holds;      // the folder made below <prefix>/share, "": the share folder alone, null: no share
    const char* movedRoot;  // the data root set after the load, null: the loaded one
    std::string expected;   // "": none
  } cases[] = {
      {"a share folder without the product's", library.c_str(), "mwerrors", nullptr, prefix + "/share/qx-dmm"},
      {"an empty share folder", library.c_str(), "", nullptr, prefix + "/share/qx-dmm"},
      {"the product's folder there: it is the data root", library.c_str(), "qx-dmm", nullptr, ""},
      {"no share folder", library.c_str(), nullptr, nullptr, ""},
      {"a program, not an installed library", nullptr, "mwerrors", nullptr, ""},
      {"a data root the relocation moved", library.c_str(), "mwerrors", "/opt/data", ""},
      // Its share folder, when there is one, is the default data root itself.
      {"a library of the system's /usr/lib", "/usr/lib/libqxsldu.so.22.5.0", nullptr, nullptr, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    std::filesystem::remove_all(prefix + "/share");
    if (c.holds != nullptr) {
      ASSERT_TRUE(std::filesystem::create_directories(prefix + "/share/" + c.holds + "/"));
    }
    setInstalledLibraryPathForTesting(c.library);
    stdpathTable table;
    table.load(qxrt::kRuntimeProfile.stdpathDuplicates);
    qxerr::Status status;
    if (c.movedRoot != nullptr) {
      table.setCurrent("datarootdir", c.movedRoot, qxrt::kRuntimeProfile.stdpathDuplicates, status);
    }
    qxhtl::String out;
    out.assign("untouched", status);
    EXPECT_EQ(table.skippedInstalledDataFolder(out, status), !c.expected.empty());
    EXPECT_EQ(status.code, 0);
    EXPECT_STREQ(out.c_str(), c.expected.empty() ? "untouched" : c.expected.c_str());
    // A status that holds an error already: nothing is looked for.
    qxerr::Status failed;
    failed.mergeCode(qxrt::kMemoryFull);
    qxhtl::String untouched;
    EXPECT_FALSE(table.skippedInstalledDataFolder(untouched, failed));
    EXPECT_STREQ(untouched.c_str(), "");
  }
}

TEST(StdpathTable, RacingFirstCallersShareOneTable) {
  constexpr int kThreads = 8;
  std::latch start(kThreads);
  std::vector<const stdpathTable*> seen(kThreads);
  std::vector<int32_t> codes(kThreads);
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back([&, i] {
      start.arrive_and_wait();
      qxerr::Status status;
      seen[i] = &stdpathTable::instance(status);
      codes[i] = status.code;
    });
  }
  for (auto& t : threads) t.join();
  for (int i = 0; i < kThreads; ++i) {
    EXPECT_EQ(seen[i], seen[0]);
    EXPECT_EQ(codes[i], 0);
  }
  EXPECT_EQ(seen[0]->size(), 19u);
}

TEST(StdpathTable, BuildingUnderMemoryFullFailsCleanly) {
  qxtest::sweepAllocationFailures(
      [](qxtest::tFailPoint& fail) {
        stdpathTable table;
        fail.arm();
        table.load(tStdpathDuplicates::kAppend);
        fail.disarm();
        if (table.loadStatus().code == 0) {
          EXPECT_EQ(table.size(), 19u);
        }
        return table.loadStatus().code;
      },
      {qxrt::kMemoryFull});
}

// The process's table, whose first load runs short of memory: the caller
// gets the memory code, and the next caller, with memory back, the table
// loaded again.
TEST(StdpathTable, ALoadThatRanShortOfMemoryIsMadeAgainByTheNextCaller) {
  if (!qxtest::inAProcessOfItsOwn()) return;
  qxerr::Status first;
  qxtest::failAllocation(1);
  const stdpathTable& failed = stdpathTable::instance(first);
  qxtest::disarmAllocationFailure();
  EXPECT_EQ(first.code, qxrt::kMemoryFull);
  qxerr::Status again;
  qxhtl::String out;
  stdpathSharedStateDir(out, again);
  EXPECT_EQ(again.code, 0);
  EXPECT_EQ(&stdpathTable::instance(again), &failed);
  EXPECT_EQ(failed.size(), 19u);
}

TEST(StdpathTable, LookupUnderMemoryFullKeepsTheOldText) {
  qxerr::Status ready;
  stdpathTable::instance(ready);
  qxtest::sweepAllocationFailures(
      [](qxtest::tFailPoint& fail) {
        qxerr::Status status;
        qxhtl::String out("old", status);
        fail.arm();
        stdpathDatarootDir(out, status);
        fail.disarm();
        EXPECT_STREQ(out.c_str(), status.code == 0 ? "/usr/share" : "old");
        return status.code;
      },
      {qxrt::kMemoryFull});
}

TEST(StdpathEntry, CopiesSwapsAndTakesAStatus) {
  qxerr::Status status;
  stdpathEntry a;
  a.key.assign("bindir", status);
  a.value.assign("/usr/bin", status);
  a.current.assign("/opt/bin", status);
  a.status.mergeCode(qxrt::kResourceNotFound);

  stdpathEntry b;
  ASSERT_TRUE(b.copy(a, status));
  EXPECT_STREQ(b.key.c_str(), "bindir");
  EXPECT_STREQ(b.value.c_str(), "/usr/bin");
  EXPECT_STREQ(b.current.c_str(), "/opt/bin");
  EXPECT_EQ(b.status.code, qxrt::kResourceNotFound);
  EXPECT_STREQ(b.status.detail, a.status.detail);

  stdpathEntry c;
  c.key.assign("libdir", status);
  c.swap(b);
  EXPECT_STREQ(c.key.c_str(), "bindir");
  EXPECT_EQ(c.status.code, qxrt::kResourceNotFound);
  EXPECT_STREQ(b.key.c_str(), "libdir");
  EXPECT_EQ(b.status.code, 0);

  qxerr::Status source;
  source.mergeCode(qxrt::kOsFault);
  ASSERT_TRUE(c.initFromStatus(source));
  EXPECT_TRUE(c.key.empty());
  EXPECT_TRUE(c.current.empty());
  EXPECT_EQ(c.status.code, qxrt::kOsFault);
  EXPECT_EQ(status.code, 0);
}

TEST(StdpathEntry, AFailedCopyLeavesTheEntry) {
  qxerr::Status setup;
  stdpathEntry from;
  from.key.assign("sharedstatedir", setup);
  from.value.assign("/var/lib", setup);
  from.current.assign("/srv/state", setup);
  qxtest::sweepAllocationFailures(
      [&from](qxtest::tFailPoint& fail) {
        qxerr::Status status;
        stdpathEntry to;
        to.key.assign("old", status);
        fail.arm();
        to.copy(from, status);
        fail.disarm();
        EXPECT_STREQ(to.key.c_str(), status.code == 0 ? "sharedstatedir" : "old");
        return status.code;
      },
      {qxrt::kMemoryFull});
}

}  // namespace
