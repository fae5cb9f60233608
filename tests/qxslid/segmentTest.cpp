// Shared segments: who initialises a file, growth and its files, untrusted
// size words and files, and the semaphore wrapper.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <semaphore.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "qxerr/Status.h"
#include "qxrt/codes.h"
#include "qxrt/fileUtilTesting.h"
#include "qxrt/semaphoreTesting.h"
#include "qxslid/SemaphoreCrossProcess.h"
#include "qxslid/SharedMemory.h"
#include "qxslid/sharedStateDir.h"
#include "stateTestSupport.h"

namespace {

namespace fs = std::filesystem;
using qxslid::FixedSizeSharedMemory;
using qxslid::GrowableSharedMemory;
using qxslid::ScopedLock;

std::string segmentFile(const std::string& name) {
  return qxtest::sharedStateDirectory().segmentDirectory() + "/" + name;
}

std::string contentsFile(const std::string& name, uint32_t capacity) {
  return segmentFile(name + "GrowableSharedMemoryContents" + std::to_string(capacity));
}

uint32_t readWord(const std::string& path) {
  uint32_t word = 0;
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd >= 0) {
    if (pread(fd, &word, sizeof word, 0) != sizeof word) word = 0xDEADBEEF;
    close(fd);
  }
  return word;
}

void writeWord(const std::string& path, uint32_t word) {
  const int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(pwrite(fd, &word, sizeof word, 0), static_cast<ssize_t>(sizeof word));
  close(fd);
}

bool allZero(const void* data, size_t size) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  for (size_t i = 0; i < size; ++i) {
    if (bytes[i] != 0) return false;
  }
  return true;
}

// A pattern that differs at every offset of the first page.
void writePattern(void* data, size_t size) {
  auto* bytes = static_cast<unsigned char*>(data);
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<unsigned char>(i * 7 + 3);
}

bool hasPattern(const void* data, size_t size) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  for (size_t i = 0; i < size; ++i) {
    if (bytes[i] != static_cast<unsigned char>(i * 7 + 3)) return false;
  }
  return true;
}

// Locks the segment and tells whether its first page holds the pattern.
bool lockedWithPattern(qxslid::iSharedMemory& segment) {
  qxerr::Status status;
  ScopedLock guard(segment, status);
  return guard.locked() && hasPattern(segment.address(), 4096);
}

TEST(GrowableSharedMemory, TheFirstOpenerGetsAZeroPageAndLaterOpenersItsData) {
  qxerr::Status status;
  GrowableSharedMemory first("SegFirst", status);
  ASSERT_EQ(status.code, 0);
  {
    ScopedLock guard(first, status);
    ASSERT_TRUE(guard.locked());
    EXPECT_EQ(first.size(), 4096u);
    EXPECT_TRUE(allZero(first.address(), first.size()));
    writePattern(first.address(), first.size());
  }
  EXPECT_EQ(readWord(segmentFile("SegFirstGrowableSharedMemorySize")), 4096u);
  EXPECT_EQ(qxtest::modeOf(segmentFile("SegFirstGrowableSharedMemorySize")), 0600u);

  GrowableSharedMemory second("SegFirst", status);
  EXPECT_TRUE(lockedWithPattern(second));

  qxtest::tChild child([] {
    qxerr::Status own;
    GrowableSharedMemory other("SegFirst", own);
    ScopedLock lock(other, own);
    return lock.locked() && other.size() == 4096 && hasPattern(other.address(), 4096) ? 0 : 1;
  });
  EXPECT_TRUE(child.succeeded());
}

TEST(GrowableSharedMemory, EnsureSizeRoundsUpKeepsTheDataAndRemovesTheOutgrownFile) {
  struct tCase {
    size_t request;
    uint32_t capacity;
    int32_t code;
  };
  const tCase cases[] = {
      {4096, 4096, 0},
      {5000, 8192, 0},
      {8193, 16384, 0},
      {qxslid::kMaximumCapacity, qxslid::kMaximumCapacity, 0},
      {size_t{qxslid::kMaximumCapacity} + 1, 4096, qxtest::kIviOutOfMemory},
      {size_t{1} << 33, 4096, qxtest::kIviOutOfMemory},
  };
  int row = 0;
  for (const tCase& c : cases) {
    const std::string name = "SegGrow" + std::to_string(++row);
    SCOPED_TRACE(c.request);
    qxerr::Status status;
    GrowableSharedMemory segment(name.c_str(), status);
    ScopedLock guard(segment, status);
    ASSERT_TRUE(guard.locked());
    writePattern(segment.address(), 4096);
    segment.ensureSize(c.request, status);
    EXPECT_EQ(status.code, c.code);
    EXPECT_EQ(segment.size(), c.capacity);
    EXPECT_TRUE(hasPattern(segment.address(), 4096));
    EXPECT_TRUE(allZero(static_cast<char*>(segment.address()) + 4096, segment.size() - 4096));
    EXPECT_EQ(readWord(segmentFile(name + "GrowableSharedMemorySize")), c.capacity);
    EXPECT_TRUE(fs::exists(contentsFile(name, c.capacity)));
    EXPECT_EQ(fs::exists(contentsFile(name, 4096)), c.capacity == 4096);
  }
}

TEST(GrowableSharedMemory, AnotherProcessFollowsAGrowthAtItsNextLock) {
  qxerr::Status status;
  GrowableSharedMemory segment("SegFollow", status);
  ASSERT_EQ(status.code, 0);
  qxtest::tPipe opened;
  qxtest::tPipe grown;
  qxtest::tChild child([&] {
    qxerr::Status own;
    GrowableSharedMemory other("SegFollow", own);
    {
      ScopedLock lock(other, own);
      if (!lock.locked() || other.size() != 4096) return 1;
    }
    opened.send();
    if (!grown.receive()) return 2;
    ScopedLock lock(other, own);
    if (!lock.locked() || other.size() != 8192) return 3;
    return static_cast<unsigned char*>(other.address())[6000] == 0x5A ? 0 : 4;
  });
  ASSERT_TRUE(opened.receive());
  {
    ScopedLock guard(segment, status);
    segment.ensureSize(5000, status);
    ASSERT_EQ(status.code, 0);
    static_cast<unsigned char*>(segment.address())[6000] = 0x5A;
  }
  grown.send();
  EXPECT_TRUE(child.succeeded()) << child.exitCode();
}

TEST(SharedMemory, ReopeningAfterEveryProcessReleasedGivesZeros) {
  {
    qxerr::Status status;
    GrowableSharedMemory segment("SegReopen", status);
    ScopedLock guard(segment, status);
    writePattern(segment.address(), 4096);
    segment.ensureSize(9000, status);
    writePattern(segment.address(), segment.size());
    FixedSizeSharedMemory fixed("SegReopenFixed", 64, status);
    ScopedLock fixedGuard(fixed, status);
    writePattern(fixed.address(), 64);
    ASSERT_EQ(status.code, 0);
  }
  EXPECT_TRUE(fs::exists(contentsFile("SegReopen", 16384)));
  qxerr::Status status;
  GrowableSharedMemory segment("SegReopen", status);
  ScopedLock guard(segment, status);
  ASSERT_TRUE(guard.locked());
  EXPECT_EQ(segment.size(), 4096u);
  EXPECT_TRUE(allZero(segment.address(), 4096));
  EXPECT_EQ(readWord(segmentFile("SegReopenGrowableSharedMemorySize")), 4096u);
  // Files of earlier capacities went with the fresh start.
  EXPECT_FALSE(fs::exists(contentsFile("SegReopen", 16384)));
  FixedSizeSharedMemory fixed("SegReopenFixed", 64, status);
  ScopedLock fixedGuard(fixed, status);
  ASSERT_TRUE(fixedGuard.locked());
  EXPECT_TRUE(allZero(fixed.address(), 64));
}

TEST(FixedSizeSharedMemory, EnsureSizeBeyondTheFixedSizeIsUnsupported) {
  qxerr::Status status;
  FixedSizeSharedMemory fixed("SegFixed4", 4, status);
  ASSERT_EQ(status.code, 0);
  fixed.ensureSize(4, status);
  EXPECT_EQ(status.code, 0);
  fixed.ensureSize(5, status);
  EXPECT_EQ(status.code, qxrt::kFeatureUnsupported);
  EXPECT_NE(std::string(status.detail).find(R"("file":"FixedSizeSharedMemory","line":126)"), std::string::npos);
  EXPECT_EQ(fixed.size(), 4u);
}

// A size word that is not a capacity is never followed: the process with a
// valid mapping writes its own back; another fails and holds nothing.
TEST(GrowableSharedMemory, AnUntrustedSizeWordIsRepairedOrRefused) {
  for (const uint32_t word : {0u, 5000u, 0x80000000u}) {
    SCOPED_TRACE(word);
    const std::string name = "SegWord" + std::to_string(word);
    qxerr::Status status;
    GrowableSharedMemory owner(name.c_str(), status);
    {
      ScopedLock guard(owner, status);
      writePattern(owner.address(), 4096);
    }
    writeWord(segmentFile(name + "GrowableSharedMemorySize"), word);

    qxerr::Status refused;
    GrowableSharedMemory stranger(name.c_str(), refused);
    EXPECT_EQ(refused.code, qxrt::kOsFault);
    EXPECT_NE(std::string(refused.detail).find(R"("file":"GrowableSharedMemory","line":166)"), std::string::npos);
    // Its failure left the lock free: the owner takes it and repairs.
    {
      qxtest::tWatchdog watchdog;
      EXPECT_TRUE(lockedWithPattern(owner));
    }
    EXPECT_EQ(readWord(segmentFile(name + "GrowableSharedMemorySize")), 4096u);
    EXPECT_TRUE(lockedWithPattern(stranger));
  }
}

// A remap that fails in lock leaves the lock free, and a later lock recovers.
TEST(GrowableSharedMemory, AFailedRemapHoldsNothing) {
  qxerr::Status status;
  GrowableSharedMemory segment("SegRemap", status);
  {
    ScopedLock guard(segment, status);
    writePattern(segment.address(), 4096);
  }
  const std::string sizeFile = segmentFile("SegRemapGrowableSharedMemorySize");
  fs::create_directory(contentsFile("SegRemap", 8192));
  writeWord(sizeFile, 8192);
  qxerr::Status failed;
  {
    ScopedLock guard(segment, failed);
    EXPECT_FALSE(guard.locked());
  }
  EXPECT_EQ(failed.code, qxrt::kOsFault);
  EXPECT_FALSE(segment.isLocked());
  qxerr::Status probe;
  qxslid::MutexCrossProcess mutex("SegRemapMutex", probe);
  {
    qxtest::tWatchdog watchdog;
    ScopedLock free(mutex, probe);
    EXPECT_TRUE(free.locked());
  }
  fs::remove(contentsFile("SegRemap", 8192));
  writeWord(sizeFile, 4096);
  EXPECT_TRUE(lockedWithPattern(segment));
}

// A reservation refused for a scope, as by a full file system.
class tFullFileSystem {
 public:
  tFullFileSystem() { refuseReservationForTesting(ENOSPC); }
  ~tFullFileSystem() { refuseReservationForTesting(0); }
  tFullFileSystem(const tFullFileSystem&) = delete;
  tFullFileSystem& operator=(const tFullFileSystem&) = delete;
};

// The refusal items of a file whose space a full file system refused.
void expectNoSpaceFor(const qxerr::Status& status, const std::string& file) {
  const std::string detail = status.detail != nullptr ? status.detail : "";
  const std::string shm = qxtest::sharedStateDirectory().segmentDirectory();
  EXPECT_EQ(status.code, qxrt::kOsFault);
  EXPECT_NE(detail.find(R"("file":"sharedMem","line":157)"), std::string::npos) << detail;
  EXPECT_NE(detail.find(R"("usage":"File","value":")" + segmentFile(file) + "\""), std::string::npos) << detail;
  EXPECT_NE(detail.find(R"("usage":"Reason","value":"its space cannot be reserved: the file system is full")"),
            std::string::npos)
      << detail;
  EXPECT_NE(detail.find(R"("usage":"What to do","value":"free space on the file system that holds )" + shm +
                        R"(, or set QXDMM_SHARED_STATE_DIR to a directory on another file system")"),
            std::string::npos)
      << detail;
}

// A file in use may be cut short (another build, or a user, truncated it):
// the next lock extends it with its blocks reserved, so no access faults.
// Where they cannot be reserved (a full file system) the lock is refused
// with the file, the reason and what to do, nothing is grown without its
// blocks, and the table is kept for a later lock.
TEST(GrowableSharedMemory, ATruncatedFileInUseIsExtendedNotFaulted) {
  for (const bool full : {false, true}) {
    SCOPED_TRACE(full ? "no space to reserve" : "space to reserve");
    const std::string name = full ? "SegTruncatedFull" : "SegTruncated";
    qxerr::Status status;
    GrowableSharedMemory owner(name.c_str(), status);
    ASSERT_EQ(status.code, 0);
    ASSERT_EQ(truncate(contentsFile(name, 4096).c_str(), 0), 0);
    ASSERT_EQ(truncate(segmentFile(name + "GrowableSharedMemorySize").c_str(), 0), 0);
    qxerr::Status emptied;
    GrowableSharedMemory other(name.c_str(), emptied);
    EXPECT_EQ(emptied.code, qxrt::kOsFault);  // the size word reads 0
    if (full) {
      qxerr::Status refused;
      {
        tFullFileSystem noSpace;
        ScopedLock guard(owner, refused);
        EXPECT_FALSE(guard.locked());
      }
      expectNoSpaceFor(refused, name + "GrowableSharedMemoryContents4096");
      EXPECT_FALSE(owner.isLocked());
      EXPECT_EQ(fs::file_size(contentsFile(name, 4096)), 0u);
    }
    {
      ScopedLock guard(owner, status);
      ASSERT_TRUE(guard.locked());
      // Every byte of the mapping can be touched again.
      writePattern(owner.address(), owner.size());
    }
    qxerr::Status fresh;
    GrowableSharedMemory third(name.c_str(), fresh);
    EXPECT_TRUE(lockedWithPattern(third));
  }
}

// On a full file system a store through the mapping of a file without its
// blocks would fault (SIGBUS): every mapped byte is reserved first, so the
// open and a growth are refused with the file, the reason and what to do,
// and the table stays as it was.
TEST(GrowableSharedMemory, AFullFileSystemRefusesTheOpenAndTheGrowthAndKeepsTheTable) {
  {
    tFullFileSystem full;
    qxerr::Status status;
    GrowableSharedMemory segment("SegFull", status);
    expectNoSpaceFor(status, "SegFullGrowableSharedMemorySize");
    qxerr::Status locked;
    ScopedLock guard(segment, locked);
    EXPECT_FALSE(guard.locked());
    qxerr::Status fixedStatus;
    FixedSizeSharedMemory fixed("SegFullFixed", 4, fixedStatus);
    expectNoSpaceFor(fixedStatus, "SegFullFixedSharedMemory");
  }
  qxerr::Status status;
  GrowableSharedMemory table("SegFull", status);
  ScopedLock guard(table, status);
  ASSERT_TRUE(guard.locked());
  writePattern(table.address(), table.size());
  {
    tFullFileSystem full;
    qxerr::Status growth;
    table.ensureSize(8192, growth);
    expectNoSpaceFor(growth, "SegFullGrowableSharedMemoryContents8192");
  }
  EXPECT_EQ(table.size(), 4096u);
  EXPECT_TRUE(hasPattern(table.address(), 4096));
  EXPECT_EQ(readWord(segmentFile("SegFullGrowableSharedMemorySize")), 4096u);
  // What was made for the growth holds no space.
  std::error_code missing;
  const uintmax_t made = fs::file_size(contentsFile("SegFull", 8192), missing);
  EXPECT_TRUE(missing || made == 0) << made;
  table.ensureSize(8192, status);
  EXPECT_EQ(status.code, 0);
  EXPECT_EQ(table.size(), 8192u);
}

// The same on a file system that is full, where the test may mount one (a
// small tmpfs over the segments' directory, in a mount namespace of its
// own): an error, never a signal.
TEST(GrowableSharedMemory, ASmallTmpfsGivesAnErrorNotASignal) {
  qxerr::Status primed;
  qxhtl::String directory;
  qxslid::sharedStateDirectory(qxslid::kSegmentDirectory, directory, primed);
  ASSERT_EQ(primed.code, 0);
  constexpr int kNoMount = 77;
  struct tCase {
    const char* what;
    size_t filled;  // KiB of the 16 taken before the table is opened
    bool grow;
  };
  const tCase cases[] = {
      {.what = "the open, 12 of 16 KiB taken", .filled = 12, .grow = false},
      {.what = "a growth, 8 of 16 KiB taken", .filled = 8, .grow = true},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string name = std::string("SegTmpfs") + (c.grow ? "Grow" : "Open");
    qxtest::tChild child([&] {
      const std::string options =
          "size=16k,mode=0700,uid=" + std::to_string(geteuid()) + ",gid=" + std::to_string(getegid());
      if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
          mount("none", directory.c_str(), "tmpfs", 0, options.c_str()) != 0) {
        return kNoMount;
      }
      const int filler =
          open((std::string(directory.c_str()) + "/filler").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
      const std::string bytes(c.filled * 1024, 'x');
      if (filler < 0 || write(filler, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) return 1;
      close(filler);
      qxerr::Status status;
      GrowableSharedMemory table(name.c_str(), status);
      if (!c.grow) return status.code == qxrt::kOsFault ? 0 : 2;
      ScopedLock guard(table, status);
      if (!guard.locked()) return 3;
      writePattern(table.address(), table.size());
      table.ensureSize(8192, status);
      if (status.code != qxrt::kOsFault) return 4;
      return table.size() == 4096 && hasPattern(table.address(), 4096) ? 0 : 5;
    });
    ASSERT_TRUE(child.wait());
    // Both rows need the same mount: a run that cannot make it checks nothing
    // here (the refused reservation above holds the same rule through the seam).
    if (child.exitCode() == kNoMount) GTEST_SKIP() << "needs to mount a tmpfs (root in a mount namespace of its own)";
    EXPECT_EQ(child.signal(), 0) << strsignal(child.signal());
    EXPECT_EQ(child.exitCode(), 0);
  }
}

// What the test's hook does to a name between the requester's check of its
// entry and the open: replaces the semaphore with a new one, or removes it.
enum class tEntryChange { kReplaced, kRemoved };
struct tEntryChangeAtOpen {
  std::string name;  // "/" and the name; empty once done
  tEntryChange change;
};
tEntryChangeAtOpen gEntryChange;

void changeEntryAtTheOpen(const char* name) noexcept {
  if (gEntryChange.name != name) return;
  gEntryChange.name.clear();
  sem_unlink(name);
  if (gEntryChange.change == tEntryChange::kRemoved) return;
  sem_t* other = sem_open(name, O_CREAT | O_EXCL, 0600, 0);
  if (other != SEM_FAILED) sem_close(other);
}

// A requester uses a semaphore only when its entry is the one it checked:
// one replaced or removed between the check and the open is refused with
// the entry and the reason, even when the new one is this user's own.
TEST(SemaphoreCrossProcess, AnEntryChangedBetweenItsCheckAndTheOpenIsRefused) {
  const struct {
    tEntryChange change;
    const char* reason;
  } rows[] = {
      {tEntryChange::kReplaced, "replaced while it was opened"},
      {tEntryChange::kRemoved, "removed while it was opened: the session it belongs to has ended or is ending"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.reason);
    const std::string name = "qxtest_slid_swap_" + std::to_string(getpid());
    qxerr::Status status;
    qxslid::SemaphoreCrossProcess owner(name.c_str(), qxslid::SemaphoreCrossProcess::tOpen::kCreateOwned, status);
    ASSERT_EQ(status.code, 0);
    gEntryChange = {"/" + name, row.change};
    observeSemaphoreOpensForTesting(&changeEntryAtTheOpen);
    qxerr::Status opened;
    qxslid::SemaphoreCrossProcess requester(name.c_str(), qxslid::SemaphoreCrossProcess::tOpen::kOpenExisting,
                                            opened);
    observeSemaphoreOpensForTesting(nullptr);
    EXPECT_TRUE(gEntryChange.name.empty()) << "the open never came";
    EXPECT_EQ(opened.code, qxrt::kResourceNotFound);
    const std::string detail = opened.detail != nullptr ? opened.detail : "";
    EXPECT_NE(detail.find(R"("usage":"Refused","value":"/dev/shm/sem.)" + name + '"'), std::string::npos) << detail;
    EXPECT_NE(detail.find(std::string(R"("usage":"Reason","value":")") + row.reason + '"'), std::string::npos)
        << detail;
    sem_unlink(("/" + name).c_str());
  }
}

TEST(SemaphoreCrossProcess, AWaitWithoutAPostTimesOut) {
  const std::string name = "qxtest_slid_wait_" + std::to_string(getpid());
  qxerr::Status status;
  qxslid::SemaphoreCrossProcess semaphore(name.c_str(), qxslid::SemaphoreCrossProcess::tOpen::kCreateOwned, status);
  ASSERT_EQ(status.code, 0);
  EXPECT_EQ(qxtest::modeOf("/dev/shm/sem." + name), 0600u);
  EXPECT_FALSE(semaphore.wait(1000, status));
  EXPECT_EQ(status.code, qxrt::kTimeout);
  EXPECT_NE(std::string(status.detail).find(R"("file":"tSemaphore")"), std::string::npos);

  qxerr::Status posted;
  semaphore.post();
  EXPECT_TRUE(semaphore.wait(1000, posted));
  EXPECT_EQ(posted.code, 0);

  qxerr::Status missing;
  qxslid::SemaphoreCrossProcess absent((name + "x").c_str(), qxslid::SemaphoreCrossProcess::tOpen::kOpenExisting,
                                       missing);
  EXPECT_EQ(missing.code, qxrt::kObjectNotFound);
}

}  // namespace
