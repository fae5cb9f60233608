// The cross-process mutex and the shared-state directory: where lock files
// live, which directories and files are trusted, recursion, and exclusion
// between processes (objects made after a fork and inherited ones).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "childProcess.h"
#include "qxerr/Status.h"
#include "qxrt/codes.h"
#include "qxrt/fileUtil.h"
#include "qxrt/fileUtilTesting.h"
#include "qxslid/MutexCrossProcess.h"
#include "qxslid/SharedMemory.h"
#include "qxslid/sharedStateDir.h"
#include "sharedStateDir.h"
#include "stateTestSupport.h"

namespace {

namespace fs = std::filesystem;
using qxslid::MutexCrossProcess;
using qxslid::ScopedLock;

// The detail of a lock file that cannot be opened: the three items, then
// the refused directory or file and the reason (the remedy is the set-up
// test's, tests/qxdmmPAL/front/setup).
std::string lockFileDetail(const std::string& path, int error, const std::string& refused,
                           const std::string& reason) {
  const std::string variable = qxtest::sharedStateDirectory().path() + " (QXDMM_SHARED_STATE_DIR)";
  return R"({"error_constant":"qxapalerr_resourceNotFound","file":"MutexCrossProcess","line":57,)"
         R"("component":"qxdmmPAL","translator":"mxlator_qxDMM","translator_info":{"is_debug":"0",)"
         R"("version":1,"ordered_data":[{"type":"elaboration","usage":"kSidlInvalidFileHandle"},)"
         R"({"type":"usage","usage":"kUsageTypeFilePath","value":")" +
         path + R"(","value_type":"string"},{"type":"usage","usage":"kSidlUsageTypeErrno","value":)" +
         std::to_string(error) + R"(,"value_type":"int32_t"},{"type":"usage","usage":"Shared-state directory",)" +
         R"("value":")" + variable + R"(","value_type":"string"},{"type":"usage","usage":"Refused","value":")" +
         refused + R"(","value_type":"string"},{"type":"usage","usage":"Reason","value":")" + reason +
         R"(","value_type":"string"},{"type":"usage","usage":"What to do","value":")";
}

std::string lockPath(const std::string& name) { return qxtest::sharedStateDirectory().lockDirectory() + "/" + name; }

// True while another description holds the file's lock.
bool heldElsewhere(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool held = flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  if (!held) flock(fd, LOCK_UN);
  close(fd);
  return held;
}

TEST(SharedStateDirectory, MadeOnFirstUseWithOwnerOnlyModesAndTheUmaskUntouched) {
  qxtest::tFreshStateDirectory fresh;
  const mode_t saved = umask(0);
  {
    qxerr::Status status;
    MutexCrossProcess mutex("ModesFirst", status);
    EXPECT_EQ(status.code, 0);
  }
  EXPECT_EQ(umask(0), 0u) << "the umask was changed";
  const auto& state = qxtest::sharedStateDirectory();
  EXPECT_EQ(qxtest::modeOf(state.stateDirectory()), 0700u);
  EXPECT_EQ(qxtest::modeOf(state.lockDirectory()), 0700u);
  EXPECT_EQ(qxtest::modeOf(lockPath("ModesFirst")), 0600u);

  // A file is 0600 whatever the umask takes away from its creation mode.
  for (const mode_t mask : {mode_t{0}, mode_t{0022}, mode_t{0200}, mode_t{0266}}) {
    umask(mask);
    const std::string name = "Modes" + std::to_string(mask);
    qxerr::Status status;
    MutexCrossProcess mutex(name.c_str(), status);
    EXPECT_EQ(status.code, 0) << mask;
    EXPECT_EQ(qxtest::modeOf(lockPath(name)), 0600u) << mask;
    EXPECT_EQ(umask(mask), mask);
  }
  umask(saved);

  qxerr::Status status;
  qxhtl::String directory;
  qxslid::sharedStateDirectory("shm", directory, status);
  EXPECT_EQ(status.code, 0);
  EXPECT_EQ(directory.c_str(), state.segmentDirectory());
  EXPECT_TRUE(fs::is_directory(state.segmentDirectory()));
  qxslid::sharedStateDirectory(nullptr, directory, status);
  EXPECT_EQ(directory.c_str(), state.stateDirectory());
}

TEST(SharedStateDirectory, MakeDirectoriesCreatesMissingParents) {
  const std::string root = qxtest::sharedStateDirectory().path() + "/made";
  fs::remove_all(root);
  const std::string deep = root + "/a/b/c";
  qxerr::Status status;
  bool existed = true;
  qxslid::makeDirectories(deep.c_str(), &makeDirectory, status, &existed);
  EXPECT_EQ(status.code, 0);
  EXPECT_FALSE(existed);
  EXPECT_TRUE(fs::is_directory(deep));
  existed = true;
  qxslid::makeDirectories(deep.c_str(), &makeDirectory, status, &existed);
  EXPECT_TRUE(existed);

  // Another failure than a missing parent ends the walk with its status.
  std::ofstream(root + "/file") << "x";
  qxerr::Status collision;
  qxslid::makeDirectories((root + "/file/d").c_str(), &makeDirectory, collision, nullptr);
  EXPECT_EQ(collision.code, qxrt::kOsFault);
  fs::remove_all(root);
}

TEST(MutexCrossProcess, APlainFileInPlaceOfTheDirectoryFailsWithTheThreeItems) {
  qxtest::tFreshStateDirectory fresh;
  const auto& state = qxtest::sharedStateDirectory();
  std::ofstream(state.stateDirectory()) << "not a directory";
  qxerr::Status status;
  MutexCrossProcess mutex("PlainFile", status);
  EXPECT_EQ(status.code, qxrt::kResourceNotFound);
  EXPECT_EQ(std::string(status.detail).rfind(
                lockFileDetail(lockPath("PlainFile"), ENOTDIR, state.stateDirectory(), "not a directory"), 0),
            0u)
      << status.detail;

  // The object fails every lock at once and holds nothing.
  for (int attempt = 0; attempt < 2; ++attempt) {
    qxerr::Status again;
    ScopedLock guard(mutex, again);
    EXPECT_FALSE(guard.locked());
    EXPECT_EQ(again.code, qxrt::kResourceNotFound);
    EXPECT_FALSE(mutex.isLocked());
  }
  fs::remove(state.stateDirectory());
}

// Every level below the standard directory must be a real directory of this
// user that no one else may write, and the lock file a regular file of this
// user reached without a symbolic link.
TEST(MutexCrossProcess, UntrustedDirectoriesAndFilesAreRefused) {
  const auto& state = qxtest::sharedStateDirectory();
  const std::string elsewhere = state.path() + "/elsewhere";
  struct tCase {
    const char* what;
    bool needsRoot;
    std::function<void()> plant;
    std::function<void()> undo;
    int error;
    std::string refused;
    const char* reason;
  };
  const tCase cases[] = {
      // The link's target is the victim's: nothing may be made inside it.
      {"qx-dmm is a symbolic link", false,
       [&] {
         fs::remove(state.stateDirectory());
         fs::create_directories(elsewhere);
         fs::create_directory_symlink(elsewhere, state.stateDirectory());
       },
       [&] { fs::remove(state.stateDirectory()); }, ENOTDIR, state.stateDirectory(), "a symbolic link"},
      {"lock directory is a symbolic link", false,
       [&] {
         fs::create_directories(elsewhere);
         fs::create_directory_symlink(elsewhere, state.lockDirectory());
       },
       // O_DIRECTORY | O_NOFOLLOW meets the link, not a directory.
       [&] { fs::remove(state.lockDirectory()); }, ENOTDIR, state.lockDirectory(), "a symbolic link"},
      {"qx-dmm writable by everyone", false, [&] { chmod(state.stateDirectory().c_str(), 0777); },
       [&] { chmod(state.stateDirectory().c_str(), 0700); }, EACCES, state.stateDirectory(),
       "writable by group or others (mode 0777)"},
      {"qx-dmm writable by the group", false, [&] { chmod(state.stateDirectory().c_str(), 0770); },
       [&] { chmod(state.stateDirectory().c_str(), 0700); }, EACCES, state.stateDirectory(),
       "writable by group or others (mode 0770)"},
      {"lock file is a symbolic link", false,
       [&] {
         fs::create_directories(state.lockDirectory());
         fs::create_symlink(elsewhere + "/target", lockPath("Untrusted"));
       },
       [&] { fs::remove(lockPath("Untrusted")); }, ELOOP, lockPath("Untrusted"), "a symbolic link"},
      {"lock file belongs to another user", true,
       [&] {
         fs::create_directories(state.lockDirectory());
         std::ofstream(lockPath("Untrusted")) << "";
         EXPECT_EQ(chown(lockPath("Untrusted").c_str(), 65534, 65534), 0);
       },
       [&] { fs::remove(lockPath("Untrusted")); }, EPERM, lockPath("Untrusted"),
       "owned by uid 65534, not by this process's user (uid 0)"},
      {"qx-dmm belongs to another user", true,
       [&] { EXPECT_EQ(chown(state.stateDirectory().c_str(), 65534, 65534), 0); },
       [&] { EXPECT_EQ(chown(state.stateDirectory().c_str(), 0, 0), 0); }, EPERM, state.stateDirectory(),
       "owned by uid 65534, not by this process's user (uid 0)"},
  };
  for (const tCase& c : cases) {
    if (c.needsRoot && geteuid() != 0) {
      std::printf("skipped \"%s\": needs root to give files away\n", c.what);
      continue;
    }
    qxtest::tFreshStateDirectory fresh;
    fs::create_directories(state.stateDirectory());
    c.plant();
    qxerr::Status status;
    MutexCrossProcess mutex("Untrusted", status);
    EXPECT_EQ(std::string(status.detail).rfind(lockFileDetail(lockPath("Untrusted"), c.error, c.refused, c.reason), 0),
              0u)
        << c.what << "\n" << status.detail;
    EXPECT_FALSE(fs::exists(elsewhere + "/target")) << c.what;
    EXPECT_TRUE(!fs::exists(elsewhere) || fs::is_empty(elsewhere)) << c.what;
    c.undo();
    fs::remove_all(elsewhere);
  }
}

// The state folder itself may be shared, but whoever may write one that is
// not sticky may move "qx-dmm" away and split the table: refused, with its
// owner and rights, before anything is made in it. Owners come from the
// runtime's test control, so the rows hold for root and any other user.
TEST(SharedStateDirectory, AFolderOthersMayWriteThatIsNotStickyIsRefused) {
  const auto& state = qxtest::sharedStateDirectory();
  const uid_t self = geteuid();
  constexpr uid_t kOther = 65534;
  struct tCase {
    const char* what;
    uid_t owner;
    mode_t mode;
    bool refused;
  };
  const tCase cases[] = {
      {.what = "the owner's alone", .owner = self, .mode = 0700, .refused = false},
      {.what = "others may read it", .owner = self, .mode = 0755, .refused = false},
      {.what = "sticky, everyone may write it (as /tmp)", .owner = self, .mode = 01777, .refused = false},
      {.what = "another user's, sticky, everyone may write it", .owner = kOther, .mode = 01777, .refused = false},
      {.what = "the group's, sticky", .owner = self, .mode = 01770, .refused = false},
      {.what = "everyone may write it", .owner = self, .mode = 0777, .refused = true},
      {.what = "the group may write it", .owner = self, .mode = 0770, .refused = true},
      {.what = "others may write it, but not the group", .owner = self, .mode = 0757, .refused = true},
      {.what = "another user's, everyone may write it", .owner = kOther, .mode = 0777, .refused = true},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    qxtest::tFreshStateDirectory fresh;
    ASSERT_EQ(chmod(state.path().c_str(), c.mode), 0);
    giveAwayForTesting(state.path().c_str(), c.owner);
    qxerr::Status status;
    { MutexCrossProcess mutex("BaseChecked", status); }
    giveAwayForTesting(nullptr, 0);
    chmod(state.path().c_str(), 0700);
    if (!c.refused) {
      EXPECT_EQ(status.code, 0) << status.detail;
      EXPECT_TRUE(fs::exists(lockPath("BaseChecked")));
      continue;
    }
    char reason[96];
    std::snprintf(reason, sizeof reason, "writable by group or others and not sticky (owner uid %u, mode %04o)",
                  static_cast<unsigned>(c.owner), static_cast<unsigned>(c.mode));
    const std::string detail = status.detail != nullptr ? status.detail : "";
    EXPECT_EQ(detail.rfind(lockFileDetail(lockPath("BaseChecked"), EACCES, state.path(), reason), 0), 0u) << detail;
    const std::string base = state.path();
    const std::string remedy = "make it sticky (chmod +t " + base + ") or remove the write permission of group " +
                               "and others (chmod go-w " + base + "), or set QXDMM_SHARED_STATE_DIR to a " +
                               "directory of your own";
    EXPECT_NE(detail.find(R"("usage":"What to do","value":")" + remedy + "\""), std::string::npos) << detail;
    EXPECT_FALSE(fs::exists(state.stateDirectory()));
  }
}

// A level that cannot be made says why and what to do about that reason,
// with the errno of the refused mkdir, never the open's ENOENT: an empty
// state folder on a read-only file system is not to be made again.
TEST(SharedStateDirectory, ALevelThatCannotBeMadeGivesItsOwnReason) {
  const auto& state = qxtest::sharedStateDirectory();
  struct tCase {
    const char* what;
    std::string refused;
    int error;
    const char* remedy;
  };
  static std::string stateDirectory;
  static std::string lockDirectory;
  stateDirectory = state.stateDirectory();
  lockDirectory = state.lockDirectory();
  const tCase cases[] = {
      {.what = "a read-only file system",
       .refused = stateDirectory,
       .error = EROFS,
       .remedy = "set QXDMM_SHARED_STATE_DIR to a directory on a file system mounted read-write"},
      {.what = "a full file system", .refused = lockDirectory, .error = ENOSPC, .remedy = nullptr},
      {.what = "no right to write it",
       .refused = stateDirectory,
       .error = EACCES,
       .remedy = "set QXDMM_SHARED_STATE_DIR to the absolute path of a directory you may write"},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    qxtest::tFreshStateDirectory fresh;
    refuseDirectoryForTesting(c.refused.c_str(), c.error);
    qxerr::Status status;
    { MutexCrossProcess mutex("Unmade", status); }
    refuseDirectoryForTesting(nullptr, 0);
    const std::string reason = std::string("cannot be made: ") + std::strerror(c.error);
    const std::string detail = status.detail != nullptr ? status.detail : "";
    EXPECT_EQ(detail.rfind(lockFileDetail(lockPath("Unmade"), c.error, c.refused, reason), 0), 0u) << detail;
    const std::string remedy = c.remedy != nullptr ? c.remedy
                                                   : "free space on the file system that holds " + c.refused +
                                                         ", or set QXDMM_SHARED_STATE_DIR to a directory on another "
                                                         "file system";
    EXPECT_NE(detail.find(R"("usage":"What to do","value":")" + remedy + "\""), std::string::npos) << detail;
  }
}

// The levels the swap below works on: the parent as it was checked, where it
// goes, and the directory the link put in its place names.
struct tSwappedParent {
  std::string level;
  std::string parent;
  std::string moved;
  std::string target;
  bool swapped = false;
};
tSwappedParent gSwappedParent;

// Once the parent of the level is open and checked, it is moved away and a
// link to another directory takes its name.
void swapParentForALink(const char* path) {
  tSwappedParent& swap = gSwappedParent;
  if (path == nullptr || swap.level != path || swap.swapped) return;
  std::error_code error;
  fs::rename(swap.parent, swap.moved, error);
  if (!error) fs::create_directory_symlink(swap.target, swap.parent, error);
  swap.swapped = !error;
}

// A level is made beside the parent that was opened and checked: when the
// parent's name comes to name a link between the check and the make, the
// level goes into the directory checked, never into the link's target.
TEST(SharedStateDirectory, ALevelIsMadeInTheCheckedParentNotThroughALinkPutInItsPlace) {
  const auto& state = qxtest::sharedStateDirectory();
  qxtest::tFreshStateDirectory fresh;
  fs::create_directories(state.stateDirectory());
  tSwappedParent& swap = gSwappedParent;
  swap = {state.lockDirectory(), state.stateDirectory(), state.path() + "/moved", state.path() + "/elsewhere"};
  fs::remove_all(swap.moved);
  fs::remove_all(swap.target);
  fs::create_directories(swap.target);
  observeDirectoryMakesForTesting(&swapParentForALink);
  qxerr::Status status;
  { MutexCrossProcess mutex("Swapped", status); }
  observeDirectoryMakesForTesting(nullptr);
  ASSERT_TRUE(swap.swapped);
  EXPECT_TRUE(fs::is_empty(swap.target)) << "made through the link: " << fs::directory_iterator(swap.target)->path();
  EXPECT_TRUE(fs::is_directory(swap.moved + "/lock"));
  fs::remove(swap.parent);
  fs::remove_all(swap.moved);
  fs::remove_all(swap.target);
}

// A host that closed its standard streams (as daemons do) must not find its
// own output, or a library's, written into the table: no file of the shared
// state takes descriptor 0, 1 or 2, also after a growth and in a child that
// reopens the lock file.
TEST(SharedStateFiles, NeverTakeTheStandardStreamsDescriptors) {
  qxtest::tChild child([] {
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) close(fd);
    const auto streamsClosed = [] {
      for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (fcntl(fd, F_GETFD) != -1) return false;
      }
      return true;
    };
    qxerr::Status status;
    MutexCrossProcess mutex("LowLock", status);
    qxslid::GrowableSharedMemory table("LowTable", status);
    qxslid::FixedSizeSharedMemory word("LowWord", 4, status);
    if (status.code != 0) return 1;
    if (!streamsClosed()) return 2;
    {
      ScopedLock guard(table, status);
      table.ensureSize(8192, status);
    }
    if (status.code != 0) return 3;
    if (!streamsClosed()) return 4;
    qxtest::tChild grandchild([&] {
      qxerr::Status own;
      ScopedLock guard(mutex, own);
      return guard.locked() && streamsClosed() ? 0 : 5;
    });
    return grandchild.succeeded() ? 0 : grandchild.exitCode();
  });
  EXPECT_TRUE(child.succeeded()) << "step " << child.exitCode()
                                 << ": 2, 4 and 5 found a standard stream's descriptor taken";
}

// A process without a free descriptor is told so, with its limit and what
// to do, for the lock file and for a segment's file, never "invalid file
// handle" or advice about permissions; the system's table is said alike.
TEST(SharedStateFiles, WithoutAFreeDescriptorTheTextSaysSo) {
  const std::string limitReason = "this process has no free file descriptor: all 64 its limit allows are open";
  const std::string processRemedy =
      "close the descriptors the process no longer needs, or raise its limit of open files (RLIMIT_NOFILE, "
      "ulimit -n)";
  // The detail of each open, sent back from a child whose descriptors run out.
  struct tCase {
    const char* what;
    int spare;  // descriptors left free below the limit
    std::string notOpened;
    int32_t code;
  };
  const auto& state = qxtest::sharedStateDirectory();
  const tCase cases[] = {
      {.what = "the lock file", .spare = 0, .notOpened = lockPath("NoDescriptor"), .code = qxrt::kResourceNotFound},
      // Enough for the segment's lock file (three directories at most at once,
      // one file kept), not for the segment's own.
      {.what = "a segment's file",
       .spare = 3,
       .notOpened = state.segmentDirectory() + "/NoDescriptorSharedMemory",
       .code = qxrt::kOsFault},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    qxtest::tPipe detail;
    qxtest::tChild child([&] {
      {
        // The undefined-behaviour sanitizer needs a descriptor to check an
        // object's type the first time: each type is met once before they
        // run out.
        qxerr::Status primed;
        qxslid::FixedSizeSharedMemory segment("NoDescriptorPrimer", 4, primed);
      }
      const rlimit limit{64, 64};
      if (setrlimit(RLIMIT_NOFILE, &limit) != 0) return 1;
      std::vector<int> held;
      for (int fd; (fd = open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;) held.push_back(fd);
      for (int i = 0; i < c.spare && !held.empty(); ++i) {
        close(held.back());
        held.pop_back();
      }
      qxerr::Status status;
      if (c.spare == 0) {
        MutexCrossProcess mutex("NoDescriptor", status);
      } else {
        qxslid::FixedSizeSharedMemory segment("NoDescriptor", 4, status);
      }
      for (int fd : held) close(fd);
      const std::string text = std::to_string(status.code) + " " + (status.detail != nullptr ? status.detail : "");
      return detail.sendValue(text.size()) && detail.send(text.data(), text.size()) ? 0 : 2;
    });
    size_t size = 0;
    ASSERT_TRUE(detail.receiveValue(size));
    std::string text(size, '\0');
    ASSERT_TRUE(detail.receive(text.data(), size));
    EXPECT_TRUE(child.succeeded());
    EXPECT_EQ(text.rfind(std::to_string(c.code) + " ", 0), 0u) << text;
    EXPECT_EQ(text.find("kSidlInvalidFileHandle"), std::string::npos) << text;
    EXPECT_NE(text.find(R"("usage":"Not opened","value":")" + c.notOpened + "\""), std::string::npos) << text;
    EXPECT_NE(text.find(R"("usage":"Reason","value":")" + limitReason + "\""), std::string::npos) << text;
    EXPECT_NE(text.find(R"("usage":"What to do","value":")" + processRemedy + "\""), std::string::npos) << text;
    EXPECT_EQ(text.find("check the permissions"), std::string::npos) << text;
  }

  // The system's table cannot be filled here: its text as the lock file gives it.
  qxslid::tStateRefusal refusal;
  qxslid::describeStateFileError(qxslid::kLockDirectory, "NoDescriptor", ENFILE, refusal);
  EXPECT_STREQ(refusal.subject, "Not opened");
  EXPECT_EQ(refusal.path.c_str(), lockPath("NoDescriptor"));
  EXPECT_STREQ(refusal.reason, "the system has no free file descriptor: its table of open files is full");
  EXPECT_STREQ(refusal.remedy,
               "close files that programs no longer need, or raise the system's limit of open files (fs.file-max)");
}

TEST(MutexCrossProcess, RecursionCountsAndForeignOrSurplusUnlocksChangeNothing) {
  qxerr::Status status;
  MutexCrossProcess mutex("Recursion", status);
  ASSERT_EQ(status.code, 0);
  EXPECT_FALSE(mutex.isLocked());
  mutex.unlock();  // free: nothing
  EXPECT_FALSE(mutex.isLocked());

  mutex.lock(status);
  mutex.lock(status);
  EXPECT_TRUE(mutex.isLocked());
  std::thread foreign([&] { mutex.unlock(); });
  foreign.join();
  mutex.unlock();
  EXPECT_TRUE(mutex.isLocked());
  EXPECT_TRUE(heldElsewhere(mutex.path()));
  mutex.unlock();
  EXPECT_FALSE(mutex.isLocked());
  EXPECT_FALSE(heldElsewhere(mutex.path()));

  // An error already held: no lock, and the guard does not unlock.
  qxerr::Status failed;
  failed.mergeCode(-1);
  {
    ScopedLock guard(mutex, failed);
    EXPECT_FALSE(guard.locked());
    EXPECT_FALSE(mutex.isLocked());
  }
  EXPECT_EQ(failed.code, -1);
}

// The descriptor of this process that has `path` open; -1 when none has.
int descriptorOf(const std::string& path) {
  for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
    std::error_code ignored;
    if (fs::read_symlink(entry.path(), ignored) == path) return std::stoi(entry.path().filename().string());
  }
  return -1;
}

// A program the host starts from another thread must not inherit the lock
// file: its descriptor would share the lock of ours.
TEST(MutexCrossProcess, TheLockFileIsOpenedCloseOnExec) {
  qxerr::Status status;
  MutexCrossProcess mutex("CloseOnExec", status);
  ASSERT_EQ(status.code, 0);
  const int lockFile = descriptorOf(mutex.path());
  ASSERT_GE(lockFile, 0);
  EXPECT_NE(fcntl(lockFile, F_GETFD) & FD_CLOEXEC, 0);
}

// A file lock that fails leaves the thread mutex free: the next lock, from
// this thread or another, returns at once, and the lock works again once
// flock does.
TEST(MutexCrossProcess, AFailedFileLockHoldsNothing) {
  qxerr::Status status;
  MutexCrossProcess mutex("FailedFlock", status);
  ASSERT_EQ(status.code, 0);
  // flock refuses a descriptor opened only as a path: one goes in place of the lock file's.
  const int lockFile = descriptorOf(mutex.path());
  ASSERT_GE(lockFile, 0);
  const int saved = dup(lockFile);
  const int pathOnly = open("/", O_PATH | O_CLOEXEC);
  ASSERT_GE(saved, 0);
  ASSERT_GE(pathOnly, 0);
  ASSERT_EQ(dup2(pathOnly, lockFile), lockFile);
  {
    qxtest::tWatchdog watchdog;
    for (int attempt = 0; attempt < 2; ++attempt) {
      qxerr::Status failed;
      ScopedLock guard(mutex, failed);
      EXPECT_FALSE(guard.locked());
      EXPECT_EQ(failed.code, qxrt::kOsFault);
      EXPECT_FALSE(mutex.isLocked());
    }
    int otherCode = 0;
    std::thread other([&] {
      qxerr::Status failed;
      mutex.lock(failed);
      otherCode = failed.code;
    });
    other.join();
    EXPECT_EQ(otherCode, qxrt::kOsFault);
  }
  ASSERT_EQ(dup2(saved, lockFile), lockFile);
  close(saved);
  close(pathOnly);
  qxerr::Status again;
  {
    ScopedLock guard(mutex, again);
    EXPECT_TRUE(guard.locked());
    EXPECT_TRUE(heldElsewhere(mutex.path()));
  }
  EXPECT_EQ(again.code, 0);
  EXPECT_FALSE(heldElsewhere(mutex.path()));
}

TEST(MutexCrossProcess, ThreadsOfOneProcessExcludeEachOther) {
  qxerr::Status status;
  MutexCrossProcess mutex("Threads", status);
  ASSERT_EQ(status.code, 0);
  qxtest::tWatchdog watchdog;
  constexpr int kThreads = 4;
  constexpr int kRounds = 200;
  long counter = 0;
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < kRounds; ++i) {
        qxerr::Status own;
        ScopedLock outer(mutex, own);
        ScopedLock inner(mutex, own);
        if (!inner.locked()) ++failures;
        const long seen = counter;
        counter = seen + 1;
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(failures.load(), 0);
  EXPECT_EQ(counter, kThreads * kRounds);
  EXPECT_FALSE(mutex.isLocked());
}

// A lock held twice blocks another process until the second unlock: with a
// mutex the child makes itself, and with the parent's, which the child
// inherits and must not share the parent's file lock through.
TEST(MutexCrossProcess, HeldTwiceBlocksAnotherProcessUntilTheLastUnlock) {
  for (const bool inherited : {false, true}) {
    SCOPED_TRACE(inherited ? "inherited object" : "object made after the fork");
    const std::string name = inherited ? "BlocksInherited" : "BlocksFresh";
    qxerr::Status status;
    MutexCrossProcess mutex(name.c_str(), status);
    ASSERT_EQ(status.code, 0);
    mutex.lock(status);
    mutex.lock(status);
    qxtest::tPipe ready;
    qxtest::tPipe released;
    qxtest::tChild child([&]() -> int {
      qxerr::Status own;
      MutexCrossProcess fresh(name.c_str(), own);
      MutexCrossProcess& used = inherited ? mutex : fresh;
      ready.send();
      ScopedLock guard(used, own);
      if (!guard.locked()) return 2;
      // Taken only after the parent's last unlock, which it announced first.
      char c;
      return released.receive(&c, 1, 0) ? 0 : 1;
    });
    ASSERT_TRUE(child.started());
    ASSERT_TRUE(ready.receive());
    ASSERT_TRUE(qxtest::waitUntilBlocked(child)) << "the child took the lock the parent holds";
    mutex.unlock();
    EXPECT_TRUE(heldElsewhere(mutex.path()));
    released.send();
    mutex.unlock();
    EXPECT_TRUE(child.succeeded()) << child.exitCode();
    // The child's exit released nothing of the parent's.
    EXPECT_FALSE(mutex.isLocked());
  }
}

// A child that inherits a held mutex neither holds it nor releases it.
TEST(MutexCrossProcess, AChildNeverReleasesTheParentsLock) {
  qxerr::Status status;
  MutexCrossProcess mutex("ChildRelease", status);
  ASSERT_EQ(status.code, 0);
  mutex.lock(status);
  qxtest::tChild child([&]() -> int {
    if (mutex.isLocked()) return 1;
    mutex.unlock();
    mutex.unlock();
    return 0;
  });
  EXPECT_TRUE(child.succeeded());
  EXPECT_TRUE(heldElsewhere(mutex.path()));
  EXPECT_TRUE(mutex.isLocked());
  mutex.unlock();
}

}  // namespace
