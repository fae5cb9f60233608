// The library loader: locators, the search list, one reference-counted
// object per file, symbol lookups and injected failures.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>

#include "heapInUse.h"
#include "qxpalu/library.h"
#include "qxpalu/testing.h"

namespace {

using tProbeFunction = const char* (*)();

// The build passes both directories in. The tests count on libloaderprobe.so being in both and on
// loadersecond being missing from the first, so that the text a probe returns tells which
// directory won.
const std::string kFirstProbeDirectory = PALU_PROBE_FIRST;
const std::string kSecondProbeDirectory = PALU_PROBE_SECOND;

// Gives each test the two probe directories as its search list. TearDown takes back the injected
// failures and the list, which would otherwise reach into the next test, and then checks that no
// library object is left over.
class LibraryLoader : public ::testing::Test {
 protected:
  void SetUp() override { qxpalu_test::setLibrarySearchPath({kFirstProbeDirectory, kSecondProbeDirectory}); }
  void TearDown() override {
    qxpalu_test::failLibraryLoad(0, 0);
    qxpalu_test::failSymbolLookup(0, 0);
    qxpalu_test::resetLibrarySearchPath();
    // A test that forgets one libUnload fails here: the live count must be back at the value taken
    // when the fixture was constructed.
    EXPECT_EQ(qxpalu_test::libraryCounters().live, _liveBefore);
  }

  // The status goes in as well as out: libLoad sees what the caller left in it, which is how a
  // test hands over an error such as -1 or a warning such as 5.
  static iLib* load(const char* locator, int32_t& status, int32_t kind = kLibLoadByLocator) {
    return libLoad(iLib::tParamLoad{kind, locator, 0}, &status);
  }
  static const char* directoryOf(iLib* library) {
    int32_t status = 0;
    // The text that probe() returns lies in the library's own image, so a caller must compare it
    // before unloading the library.
    auto probe = reinterpret_cast<tProbeFunction>(library->getFunctionPointer("probeDirectory", &status));
    EXPECT_EQ(status, 0);
    return probe != nullptr ? probe() : "";
  }
  // Whether the process still has the file loaded.
  static bool fileLoaded(const std::string& path) {
    // RTLD_NOLOAD loads nothing and gives a handle just when the file is already in the process.
    // That handle is a reference of its own, so without the dlclose below this check would itself
    // keep the file loaded.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle == nullptr) return false;
    dlclose(handle);
    return true;
  }

  uint64_t _liveBefore = qxpalu_test::libraryCounters().live;
};

TEST_F(LibraryLoader, RefusesEveryLocatorThatIsNotTheSchemeAndABaseName) {
  struct tRow {
    int32_t kind;
    const char* locator;
    int32_t expected;
  };
  // A library named loaderprobe exists in both directories, so the rows that name it are refused
  // for their kind or form and not for want of a file. The last row is well formed, gets as far as
  // the search and therefore ends with kLibNotFound.
  const tRow rows[] = {
      {2, "palltp://localhost/loaderprobe", kLibInvalidParameter},
      {0, "palltp://localhost/loaderprobe", kLibInvalidParameter},
      {kLibLoadByLocator, nullptr, kLibInvalidParameter},
      {kLibLoadByLocator, "", kLibInvalidParameter},
      {kLibLoadByLocator, "palltp://localhost/", kLibInvalidParameter},
      {kLibLoadByLocator, "palltp://otherhost/loaderprobe", kLibInvalidParameter},
      {kLibLoadByLocator, "PALLTP://localhost/loaderprobe", kLibInvalidParameter},
      {kLibLoadByLocator, "loaderprobe", kLibInvalidParameter},
      {kLibLoadByLocator, "palltp://localhost/../probe_first/libloaderprobe", kLibInvalidParameter},
      {kLibLoadByLocator, "palltp://localhost/probe_first/loaderprobe", kLibInvalidParameter},
      {kLibLoadByLocator, "palltp://localhost/loaderprobe.so", kLibInvalidParameter},
      {kLibLoadByLocator, "palltp://localhost/loader probe", kLibInvalidParameter},
      {kLibLoadByLocator, "palltp://localhost/nosuchlibrary", kLibNotFound},
  };
  uint64_t opensBefore = qxpalu_test::libraryCounters().fileOpens;
  for (const tRow& row : rows) {
    int32_t status = 0;
    EXPECT_EQ(load(row.locator, status, row.kind), nullptr) << (row.locator ? row.locator : "(null)");
    EXPECT_EQ(status, row.expected) << (row.locator ? row.locator : "(null)");
  }
  EXPECT_EQ(qxpalu_test::libraryCounters().fileOpens, opensBefore);
  std::string longName = "palltp://localhost/" + std::string(256, 'a');
  int32_t status = 0;
  EXPECT_EQ(load(longName.c_str(), status), nullptr);
  EXPECT_EQ(status, kLibInvalidParameter);
}

TEST_F(LibraryLoader, TakesTheFirstDirectoryOfTheSearchListThatHoldsTheFile) {
  int32_t status = 0;
  iLib* probe = load("palltp://localhost/loaderprobe", status);
  ASSERT_NE(probe, nullptr);
  EXPECT_STREQ(directoryOf(probe), "first");
  EXPECT_EQ(std::string(probe->getPath()), kFirstProbeDirectory + "/libloaderprobe.so");
  EXPECT_STREQ(probe->getBaseName(), "loaderprobe");
  EXPECT_STREQ(probe->getLocator(), "palltp://localhost/loaderprobe");
  // The first directory does not hold this file, so the search has to go on to the second.
  iLib* second = load("palltp://localhost/loadersecond", status);
  ASSERT_NE(second, nullptr);
  EXPECT_STREQ(directoryOf(second), "second");
  libUnload(second, nullptr);
  libUnload(probe, nullptr);

  // The same locator now gives the other file: the answer follows the list in force at the load,
  // not what an earlier load found.
  qxpalu_test::setLibrarySearchPath({kSecondProbeDirectory, kFirstProbeDirectory});
  probe = load("palltp://localhost/loaderprobe", status);
  ASSERT_NE(probe, nullptr);
  EXPECT_STREQ(directoryOf(probe), "second");
  libUnload(probe, nullptr);
  EXPECT_EQ(status, 0);
}

TEST_F(LibraryLoader, OpensEachFileOnceAndClosesItWithTheLastReference) {
  auto before = qxpalu_test::libraryCounters();
  int32_t status = 0;
  iLib* first = load("palltp://localhost/loaderprobe", status);
  iLib* again = load("palltp://localhost/loaderprobe", status);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(again, first);
  EXPECT_EQ(first->getReferenceCount(), 2u);
  // Copied while the object lives, since the path is still needed after the last libUnload.
  std::string path = first->getPath();
  auto loaded = qxpalu_test::libraryCounters();
  EXPECT_EQ(loaded.fileOpens - before.fileOpens, 1u);
  EXPECT_EQ(loaded.loads - before.loads, 2u);
  // Loaded privately: its symbols do not join the process's global scope.
  EXPECT_EQ(dlsym(RTLD_DEFAULT, "probeDirectory"), nullptr);

  libUnload(again, nullptr);
  EXPECT_TRUE(fileLoaded(path));
  EXPECT_EQ(first->getReferenceCount(), 1u);
  libUnload(first, nullptr);
  EXPECT_FALSE(fileLoaded(path));
  auto after = qxpalu_test::libraryCounters();
  EXPECT_EQ(after.fileCloses - before.fileCloses, 1u);
  EXPECT_EQ(after.unloads - before.unloads, 2u);
  // A null library is accepted with or without a status. The counters were read before these two
  // calls, so they have no part in the differences above.
  libUnload(nullptr, nullptr);
  libUnload(nullptr, &status);
  EXPECT_EQ(status, 0);
}

TEST_F(LibraryLoader, LooksUpSymbolsAndReportsMissingOnes) {
  int32_t status = 0;
  iLib* probe = load("palltp://localhost/loaderprobe", status);
  ASSERT_NE(probe, nullptr);
  EXPECT_NE(probe->getFunctionPointer("probeDirectory", &status), nullptr);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(probe->getFunctionPointer("noSuchSymbol", &status), nullptr);
  EXPECT_EQ(status, kLibNotFound);
  // Cleared because the kLibNotFound of the last lookup would stop the next one before it came to
  // judge the null name.
  status = 0;
  EXPECT_EQ(probe->getFunctionPointer(nullptr, &status), nullptr);
  EXPECT_EQ(status, kLibInvalidParameter);
  // An errored status looks nothing up.
  EXPECT_EQ(probe->getFunctionPointer("probeDirectory", &status), nullptr);
  EXPECT_EQ(probe->getFunctionPointer("probeDirectory", nullptr) != nullptr, true);
  libUnload(probe, nullptr);
}

TEST_F(LibraryLoader, InjectedFailuresAndAnErroredStatusLoadNothing) {
  uint64_t opensBefore = qxpalu_test::libraryCounters().fileOpens;
  int32_t status = -1;
  EXPECT_EQ(load("palltp://localhost/loaderprobe", status), nullptr);
  EXPECT_EQ(status, -1);

  // One load uses the injection up: this one ends with -12345 before any file is opened, and the
  // same call a few lines further on succeeds.
  qxpalu_test::failLibraryLoad(-12345, 1);
  status = 0;
  EXPECT_EQ(load("palltp://localhost/loaderprobe", status), nullptr);
  EXPECT_EQ(status, -12345);
  EXPECT_EQ(qxpalu_test::libraryCounters().fileOpens, opensBefore);

  status = 0;
  iLib* probe = load("palltp://localhost/loaderprobe", status);
  ASSERT_NE(probe, nullptr);
  qxpalu_test::failSymbolLookup(-777, 1);
  EXPECT_EQ(probe->getFunctionPointer("probeDirectory", &status), nullptr);
  EXPECT_EQ(status, -777);
  status = 0;
  EXPECT_NE(probe->getFunctionPointer("probeDirectory", &status), nullptr);
  libUnload(probe, nullptr);

  // A warning is replaced by the error.
  status = 5;
  EXPECT_EQ(load("palltp://localhost/nosuchlibrary", status), nullptr);
  EXPECT_EQ(status, kLibNotFound);
}

TEST_F(LibraryLoader, AFailedAllocationOpensNoFile) {
  uint64_t opensBefore = qxpalu_test::libraryCounters().fileOpens;
  // Refuses the first allocation of the load. The unchanged count of opens shows that this memory
  // is asked for before the file is opened, so the failure leaves no file to close.
  qxpalu_test::failAllocation(1);
  int32_t status = 0;
  EXPECT_EQ(load("palltp://localhost/loaderprobe", status), nullptr);
  qxpalu_test::disarm();
  EXPECT_EQ(status, kLibMemoryFull);
  EXPECT_EQ(qxpalu_test::libraryCounters().fileOpens, opensBefore);
}

// Stands outside the fixture, whose SetUp would replace the default list that is checked here.
TEST(LibraryLoaderSearchList, StartsWithTheFamilyDriversDirectories) {
  qxpalu_test::resetLibrarySearchPath();
  std::vector<std::string> directories = qxpalu_test::librarySearchPath();
  ASSERT_EQ(directories.size(), 2u);
  EXPECT_EQ(directories[0], PALU_DRIVER20_DIR);
  EXPECT_EQ(directories[1], PALU_DRIVER25_DIR);
}

// The default search list is made from the real paths of the loader's own
// file and of the build tree, which the C library hands out in blocks of its
// own: a block goes also when the loader's copy of it cannot be made. Each
// round refuses each of the loader's own allocations in turn while the list
// is made; the heap keeps no more than it had.
TEST(LibraryLoaderSearchList, ARealPathIsFreedWhenItsCopyCannotBeMade) {
  constexpr int kRounds = 200;
  // Far below what the rounds would keep: a path or two a round.
  constexpr size_t kAllowedGrowth = 4096;
  // Refuses allocation 1, then 2 and so on, with the list reset before each load so that it is
  // made anew. The first pass in which nothing was refused lies beyond the last allocation: with
  // five allocations a sweep returns 6.
  const auto sweep = [] {
    for (uint64_t nth = 1;; ++nth) {
      qxpalu_test::resetLibrarySearchPath();
      qxpalu_test::failBookkeeping(nth);
      int32_t status = 0;
      EXPECT_EQ(libLoad(iLib::tParamLoad{kLibLoadByLocator, "palltp://localhost/nosuchlibrary", 0}, &status), nullptr);
      const bool refused = qxpalu_test::bookkeepingRefusedSinceArmed() != 0;
      qxpalu_test::disarmBookkeeping();
      if (!refused) return nth;
    }
  };
  // What a first sweep makes once (the thread's text, the allocator's lists).
  const uint64_t steps = sweep();
  EXPECT_GT(steps, 2u);
  const size_t before = qxtest::heapInUse();
  for (int round = 0; round < kRounds; ++round) sweep();
  const size_t after = qxtest::heapInUse();
  qxpalu_test::resetLibrarySearchPath();
  // The bound is added to the earlier figure because the heap may have shrunk, and an unsigned
  // difference would then wrap round.
  EXPECT_LE(after, before + kAllowedGrowth) << after - before << " bytes kept after " << kRounds << " rounds";
}

}  // namespace
