// Auto-close: channel names and objects, the watcher's one request, direct
// closes, the waits that must end (a dead requester, a close that outlasts
// the time-out, an owner that does not answer), the sweep's scope and the
// requester's trust.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <sched.h>
#include <semaphore.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "qxerr/Status.h"
#include "qxrt/codes.h"
#include "qxrt/fileUtilTesting.h"
#include "qxslid/AutoClose.h"
#include "stateTestSupport.h"
#include "tableStack.h"

namespace {

namespace fs = std::filesystem;
using qxslid::tSessionKey;

std::string suffix(const tSessionKey& key) {
  char text[40];
  qxslid::channelSuffix(key, text);
  return text;
}

// The four objects of a key's channel, in this process's scope unless one is given.
std::vector<std::string> channelObjects(const std::string& base, const tSessionKey& key,
                                        const std::string& scope = qxtest::channelScope()) {
  const auto& state = qxtest::sharedStateDirectory();
  const std::string stateName = qxtest::channelObjectName(base, "CrossProcessAutoCloseThreadSharedMemory", key, scope);
  return {
      state.lockDirectory() + "/" + stateName + "Mutex", state.segmentDirectory() + "/" + stateName + "SharedMemory",
      "/dev/shm/sem." + qxtest::channelObjectName(base, "CrossProcessAutoCloseThreadSemaphore", key, scope),
      "/dev/shm/sem." + qxtest::channelObjectName(base, "CrossProcessAutoCloseThreadReciprocalSemaphore", key, scope)};
}

int existing(const std::vector<std::string>& paths) {
  int count = 0;
  for (const auto& path : paths) count += fs::exists(fs::symlink_status(path)) ? 1 : 0;
  return count;
}

// Threads of this process that carry the watchers' name.
int namedThreads() {
  int count = 0;
  for (const auto& task : fs::directory_iterator("/proc/self/task")) {
    std::string name;
    std::getline(std::ifstream(task.path() / "comm"), name);
    count += name == "qxdmmPAL" ? 1 : 0;
  }
  return count;
}

// A new thread names itself: the count is awaited, bounded.
int awaitNamedThreads(int expected) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(qxtest::kSignalTimeoutMs);
  int count = namedThreads();
  while (count != expected && std::chrono::steady_clock::now() < deadline) {
    sched_yield();
    count = namedThreads();
  }
  return count;
}

struct tCloses {
  std::atomic<int> count{0};
  std::atomic<unsigned long> session{0};
  std::atomic<bool> inCaller{false};
  pthread_t caller{};
};
tCloses gWatcherCloses;

long countingClose(unsigned long session) {
  gWatcherCloses.session = session;
  gWatcherCloses.inCaller = pthread_equal(pthread_self(), gWatcherCloses.caller) != 0;
  ++gWatcherCloses.count;
  return 0;
}

struct tAutoCloseFixture {
  explicit tAutoCloseFixture(const std::string& base) : stack(base), name(base) {
    gWatcherCloses.count = 0;
    gWatcherCloses.caller = pthread_self();
    qxerr::Status status;
    self = stack.checker.currentIdentity(status);
    stack.autoClose->setCloseFunction(&countingClose, status);
  }
  tSessionKey key(uint64_t session) const {
    const auto id = static_cast<uint64_t>(self.processId);
    return {session, id, self.startTime, id, self.startTime};
  }
  qxtest::tTableStack stack;
  std::string name;
  qxslid::tProcessIdentity self{};
};

TEST(AutoCloseNames, TheChannelNamesCarryTheSignedLow32Bits) {
  EXPECT_EQ(suffix({5, 0, 0, 1234, 98765}), "_5_1234_98765");
  EXPECT_EQ(suffix({5, 0, 0, 1234, 3000000000}), "_5_1234_-1294967296");
  EXPECT_EQ(suffix({0xFFFFFFFF, 7, 7, 0x100000001, 1}), "_-1_1_1");

  // The scope: the state folder's and the pid namespace's device and inode.
  char text[qxslid::kChannelScopeTextSize];
  qxslid::channelScopeText({1, 2, 3, 4}, text);
  EXPECT_STREQ(text, "_dir1.2_pidns3.4");
  qxslid::channelScopeText({UINT64_MAX, UINT64_MAX, UINT64_MAX, UINT64_MAX}, text);
  EXPECT_EQ(std::string(text),
            "_dir18446744073709551615.18446744073709551615_pidns18446744073709551615."
            "18446744073709551615");
  // The state folder, which a test before may have taken away, as the
  // table makes it.
  const std::string state = qxtest::sharedStateDirectory().stateDirectory();
  fs::create_directories(state);
  fs::permissions(state, fs::perms::owner_all, fs::perm_options::replace);
  const std::string scope = qxtest::channelScope();
  struct stat folder {};
  struct stat space {};
  ASSERT_EQ(stat(state.c_str(), &folder), 0);
  ASSERT_EQ(stat("/proc/self/ns/pid", &space), 0);
  EXPECT_EQ(scope, "_dir" + std::to_string(folder.st_dev) + "." + std::to_string(folder.st_ino) + "_pidns" +
                       std::to_string(space.st_dev) + "." + std::to_string(space.st_ino));

  // The owner makes the four objects for itself and removes them again. The
  // key names this live process: the purge of other test processes removes
  // channels whose registrar has ended.
  qxerr::Status status;
  qxslid::ProcessCheckerLinux checker;
  const qxslid::tProcessIdentity self = checker.currentIdentity(status);
  ASSERT_EQ(status.code, 0);
  const auto id = static_cast<uint64_t>(self.processId);
  const tSessionKey key{5, id, self.startTime, id, self.startTime};
  const auto objects = channelObjects(qxslid::kSessionInformationName, key);
  qxslid::CrossProcessAutoCloseThreadFactory factory(qxslid::kSessionInformationName, qxslid::kStateWordSize, status);
  qxslid::iCrossProcessAutoCloseThread* channel = factory.create(key, qxslid::tChannelRole::kOwner, status);
  ASSERT_NE(channel, nullptr);
  for (const auto& path : objects) {
    EXPECT_TRUE(fs::exists(path)) << path;
    EXPECT_EQ(qxtest::modeOf(path), 0600u) << path;
  }
  delete channel;
  EXPECT_EQ(existing(objects), 0);
}

TEST(AutoCloseManager, TheOwnersOwnCloseStopsTheWatcherWithoutClosing) {
  tAutoCloseFixture f("AcOwner");
  const int named = namedThreads();
  qxerr::Status status;
  const tSessionKey key = f.key(11);
  f.stack.autoClose->startWatcher(key, status);
  ASSERT_EQ(status.code, 0);
  EXPECT_EQ(f.stack.autoClose->watcherCount(), 1u);
  EXPECT_EQ(awaitNamedThreads(named + 1), named + 1);
  EXPECT_EQ(existing(channelObjects(f.name, key)), 4);
  {
    qxtest::tWatchdog watchdog;
    f.stack.autoClose->stopWatcher(key, status);
  }
  EXPECT_EQ(status.code, 0);
  EXPECT_EQ(f.stack.autoClose->watcherCount(), 0u);
  // Joined: the thread has gone.
  EXPECT_EQ(namedThreads(), named);
  EXPECT_EQ(existing(channelObjects(f.name, key)), 0);
  EXPECT_EQ(gWatcherCloses.count, 0);
  // Nothing left to stop.
  f.stack.autoClose->stopWatcher(key, status);
  EXPECT_EQ(status.code, 0);
}

TEST(AutoCloseManager, SameProcessBehaviourClosesDirectlyInTheCallingThread) {
  tAutoCloseFixture f("AcDirect");
  qxerr::Status status;
  const tSessionKey key = f.key(12);
  f.stack.autoClose->requestClose(key, qxslid::kAutoCloseFromSameProcess, status);
  EXPECT_EQ(status.code, 0);
  EXPECT_EQ(gWatcherCloses.count, 1);
  EXPECT_EQ(gWatcherCloses.session, 12u);
  EXPECT_TRUE(gWatcherCloses.inCaller);
  EXPECT_EQ(existing(channelObjects(f.name, key)), 0);
}

TEST(AutoCloseManager, ARequestFromThisProcessIsServedByTheWatcherThread) {
  tAutoCloseFixture f("AcServed");
  qxerr::Status status;
  const tSessionKey key = f.key(13);
  f.stack.autoClose->startWatcher(key, status);
  {
    qxtest::tWatchdog watchdog;
    f.stack.autoClose->requestClose(key, qxslid::kAutoCloseFromAnyProcess, status);
  }
  EXPECT_EQ(status.code, 0);
  EXPECT_EQ(gWatcherCloses.count, 1);
  EXPECT_FALSE(gWatcherCloses.inCaller);
  // The answered watcher was joined and its node removed.
  EXPECT_EQ(f.stack.autoClose->watcherCount(), 0u);
  EXPECT_EQ(existing(channelObjects(f.name, key)), 0);
}

TEST(AutoCloseManager, WithoutACloseFunctionNothingStartsOrCloses) {
  qxtest::tTableStack stack("AcNoClose");
  const std::string expected =
      R"({"error_constant":"qxapalerr_softwareFaultAPALInternalUseOnly","file":"AutoCloseManager","line":95,)"
      R"("component":"qxdmmPAL","translator":"mxlator_qxDMM","translator_info":{"is_debug":"0","version":1,)"
      R"("ordered_data":[{"type":"elaboration","usage":"You must set the CloseFunctionPtr prior to calling any )"
      R"(functions."}]}})";
  const tSessionKey key{14, 1, 1, 1, 1};
  qxerr::Status start;
  stack.autoClose->startWatcher(key, start);
  EXPECT_STREQ(start.detail, expected.c_str());
  qxerr::Status stop;
  stack.autoClose->stopWatcher(key, stop);
  EXPECT_EQ(stop.code, qxrt::kSoftwareFault);
  qxerr::Status direct;
  stack.autoClose->requestClose(key, qxslid::kAutoCloseFromSameProcess, direct);
  EXPECT_EQ(direct.code, qxrt::kSoftwareFault);
  stack.autoClose->closeDirect(key);
  EXPECT_EQ(stack.autoClose->watcherCount(), 0u);

  // The process-wide pointer keeps whatever it is given.
  qxslid::setCloseFunctionPointer(&countingClose);
  EXPECT_EQ(qxslid::closeFunctionPointer(), &countingClose);
  qxslid::setCloseFunctionPointer(nullptr);
  EXPECT_EQ(qxslid::closeFunctionPointer(), nullptr);
}

// A handle registered again gets a new watcher; the old one is stopped and
// joined first, so a key never has two threads.
TEST(AutoCloseManager, AReusedHandleKeepsOneThread) {
  tAutoCloseFixture f("AcReused");
  const int named = namedThreads();
  qxerr::Status status;
  const tSessionKey key = f.key(15);
  f.stack.autoClose->startWatcher(key, status);
  f.stack.autoClose->startWatcher(key, status);
  ASSERT_EQ(status.code, 0);
  EXPECT_EQ(f.stack.autoClose->watcherCount(), 1u);
  EXPECT_EQ(awaitNamedThreads(named + 1), named + 1);
  EXPECT_EQ(existing(channelObjects(f.name, key)), 4);
  f.stack.autoClose->stopWatcher(key, status);
  EXPECT_EQ(namedThreads(), named);
  EXPECT_EQ(gWatcherCloses.count, 0);
}

// A requester that dies after writing its request and before posting leaves
// the watcher asleep: the owner's close and teardown still finish.
TEST(AutoCloseManager, ARequesterKilledBeforeItsPostLeavesNoHang) {
  qxtest::tWatchdog watchdog;
  const int named = namedThreads();
  tSessionKey key{};
  std::string base;
  {
    tAutoCloseFixture f("AcDeadRequester");
    base = f.name;
    key = f.key(16);
    qxerr::Status status;
    f.stack.autoClose->startWatcher(key, status);
    ASSERT_EQ(status.code, 0);
    qxtest::tChild requester([&] {
      qxerr::Status own;
      qxslid::CrossProcessAutoCloseThreadFactory channels(base.c_str(), qxslid::kStateWordSize, own);
      qxslid::iCrossProcessAutoCloseThread* channel = channels.create(key, qxslid::tChannelRole::kRequester, own);
      if (channel == nullptr) return 1;
      qxslid::ScopedLock lock(channel->state(), own);
      const uint32_t closeRequested = qxslid::kStateCloseRequested;
      std::memcpy(channel->state().address(), &closeRequested, sizeof closeRequested);
      _exit(0);  // dies holding everything, before the post
    });
    ASSERT_TRUE(requester.succeeded());
    f.stack.autoClose->stopWatcher(key, status);
    EXPECT_EQ(status.code, 0);
  }
  EXPECT_EQ(namedThreads(), named);
  EXPECT_EQ(gWatcherCloses.count, 0);
  EXPECT_EQ(existing(channelObjects(base, key)), 0);
}

// A close in this process that outlasts the requester's wait: the request
// fails with the time-out, and the close, which stops its own watcher, still
// finishes.
TEST(AutoCloseManager, ACloseThatOutlastsTheWaitTimesOutWithoutDeadlock) {
  qxtest::tWatchdog watchdog;
  tAutoCloseFixture f("AcSlowClose");
  static qxtest::tPipe* release = nullptr;
  static qxslid::AutoCloseManager* manager = nullptr;
  static tSessionKey key{};
  qxtest::tPipe pipe;
  release = &pipe;
  manager = f.stack.autoClose;
  key = f.key(17);
  qxerr::Status status;
  f.stack.autoClose->setCloseFunction(
      [](unsigned long) -> long {
        ++gWatcherCloses.count;
        release->receive(qxtest::kChildTimeoutMs);
        qxerr::Status own;
        manager->stopWatcher(key, own);
        return 0;
      },
      status);
  f.stack.autoClose->startWatcher(key, status);
  ASSERT_EQ(status.code, 0);
  qxerr::Status request;
  f.stack.autoClose->requestClose(key, qxslid::kAutoCloseFromAnyProcess, request);
  EXPECT_EQ(request.code, qxrt::kTimeout);
  EXPECT_EQ(gWatcherCloses.count, 1);
  pipe.send();
  // The watcher ends after its close; stopping it joins and removes it.
  f.stack.autoClose->stopWatcher(key, status);
  qxerr::Status again;
  while (f.stack.autoClose->watcherCount() != 0 && again.code == 0) f.stack.autoClose->stopWatcher(key, again);
  EXPECT_EQ(f.stack.autoClose->watcherCount(), 0u);
  EXPECT_EQ(gWatcherCloses.count, 1);
}

// A stopped owner never answers: the request ends after its time-out.
TEST(AutoCloseManager, AnOwnerThatDoesNotAnswerTimesOut) {
  tAutoCloseFixture f("AcStopped");
  qxtest::tPipe keyPipe;
  qxtest::tPipe done;
  qxtest::tChild owner([&] {
    tAutoCloseFixture own(f.name);
    qxerr::Status status;
    const tSessionKey ownKey = own.key(18);
    own.stack.autoClose->startWatcher(ownKey, status);
    keyPipe.sendValue(ownKey);
    done.receive(qxtest::kChildTimeoutMs);
    return 0;
  });
  tSessionKey key{};
  ASSERT_TRUE(keyPipe.receiveValue(key));
  // Its watcher thread, too, must be stopped before the request.
  ASSERT_TRUE(owner.stop());
  qxerr::Status status;
  {
    qxtest::tWatchdog watchdog;
    f.stack.autoClose->requestClose(key, qxslid::kAutoCloseFromAnyProcess, status);
  }
  EXPECT_EQ(status.code, qxrt::kTimeout);
  owner.kill(SIGKILL);
  owner.wait();
  // Its channel outlived it; the start-up purge's sweep removes it.
  EXPECT_EQ(existing(channelObjects(f.name, key)), 4);
  f.stack.autoClose->removeDeadChannelObjects();
  EXPECT_EQ(existing(channelObjects(f.name, key)), 0);
}

// Channels whose registrar ended, beside this process's own: /dev/shm is
// shared by every state folder and, in containers of one pod, by several pid
// namespaces, where an id names another process. The sweep removes only the
// channels of its own folder and namespace.
TEST(AutoCloseManager, TheSweepRemovesOnlyTheChannelsOfItsOwnFolderAndNamespace) {
  tAutoCloseFixture f("AcScope");
  qxslid::tChannelScope own{};
  qxerr::Status status;
  ASSERT_TRUE(qxslid::currentChannelScope(own, status));
  const qxslid::tProcessIdentity ended = qxtest::endedProcess();
  const auto endedId = static_cast<uint64_t>(ended.processId);
  const auto selfId = static_cast<uint64_t>(f.self.processId);
  auto text = [](const qxslid::tChannelScope& scope) {
    char out[qxslid::kChannelScopeTextSize];
    qxslid::channelScopeText(scope, out);
    return std::string(out);
  };
  qxslid::tChannelScope otherFolder = own;
  ++otherFolder.folderInode;
  qxslid::tChannelScope otherDevice = own;
  ++otherDevice.folderDevice;
  qxslid::tChannelScope otherNamespace = own;
  ++otherNamespace.namespaceInode;
  struct tRow {
    const char* what;
    qxslid::tChannelScope scope;
    tSessionKey key;
    int left;
  };
  const tRow rows[] = {
      {"this folder and namespace, registrar ended", own, {31, endedId, ended.startTime, endedId, ended.startTime}, 0},
      {"another folder", otherFolder, {32, endedId, ended.startTime, endedId, ended.startTime}, 4},
      {"a folder on another device", otherDevice, {33, endedId, ended.startTime, endedId, ended.startTime}, 4},
      {"another pid namespace", otherNamespace, {34, endedId, ended.startTime, endedId, ended.startTime}, 4},
      {"this folder and namespace, registrar alive", own, {35, selfId, f.self.startTime, selfId, f.self.startTime}, 4},
  };
  for (const tRow& row : rows) {
    const auto objects = channelObjects(f.name, row.key, text(row.scope));
    for (size_t i = 0; i < 2; ++i) {
      std::ofstream(objects[i]).put('\0');
      fs::permissions(objects[i], fs::perms::owner_read | fs::perms::owner_write);
    }
    for (size_t i = 2; i < 4; ++i) {
      const std::string name = "/" + objects[i].substr(std::strlen("/dev/shm/sem."));
      sem_t* made = sem_open(name.c_str(), O_CREAT | O_EXCL, 0600, 0);
      ASSERT_NE(made, SEM_FAILED) << objects[i];
      sem_close(made);
    }
    ASSERT_EQ(existing(objects), 4) << row.what;
  }
  f.stack.autoClose->removeDeadChannelObjects();
  for (const tRow& row : rows) {
    const auto objects = channelObjects(f.name, row.key, text(row.scope));
    EXPECT_EQ(existing(objects), row.left) << row.what;
    for (const auto& path : objects) fs::remove(path);
  }
}

// The same in a pid namespace of its own, as a container of a pod that
// shares /dev/shm and the state folder: the watcher there is registered as
// pid 1, which here is another process. Needs root for the namespace.
TEST(AutoCloseManager, TheSweepLeavesTheChannelOfAWatcherInAnotherPidNamespace) {
  constexpr int kCannotMake = 77;
  if (geteuid() != 0) GTEST_SKIP() << "needs root for a pid namespace";
  tAutoCloseFixture f("AcNamespace");
  const std::string prefix = f.name + "CrossProcessAutoCloseThread";
  const auto& state = qxtest::sharedStateDirectory();
  tSessionKey key{};
  // The entries of the watcher's channel, by the key it sends (other runs of
  // this program share /dev/shm).
  auto channelEntries = [&] {
    const std::string x = suffix(key);
    int count = 0;
    for (const auto& [directory, start] :
         {std::pair{std::string("/dev/shm"), "sem." + prefix}, std::pair{state.lockDirectory(), prefix},
          std::pair{state.segmentDirectory(), prefix}}) {
      std::error_code ignored;
      for (const auto& entry : fs::directory_iterator(directory, ignored)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(start, 0) != 0) continue;
        for (const std::string tail : {"", "Mutex", "SharedMemory"}) {
          const std::string end = x + tail;
          count += name.size() > end.size() && name.compare(name.size() - end.size(), end.size(), end) == 0 ? 1 : 0;
        }
      }
    }
    return count;
  };
  qxtest::tPipe ready;
  qxtest::tPipe done;
  qxtest::tChild outer([&] {
    if (unshare(CLONE_NEWPID | CLONE_NEWNS) != 0) return kCannotMake;
    const pid_t inner = fork();
    if (inner < 0) return 10;
    if (inner == 0) {
      prctl(PR_SET_PDEATHSIG, SIGKILL);
      // Its own /proc, as a container has.
      if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
          mount("proc", "/proc", "proc", MS_NOSUID | MS_NODEV | MS_NOEXEC, nullptr) != 0) {
        _exit(kCannotMake);
      }
      int code = 0;
      {
        tAutoCloseFixture own(f.name);
        qxerr::Status status;
        const tSessionKey ownKey = own.key(36);
        own.stack.autoClose->startWatcher(ownKey, status);
        code = status.code != 0 || ownKey.registrarProcessId != 1 ? 1 : 0;
        ready.sendValue(ownKey);
        done.receive(qxtest::kChildTimeoutMs);
        own.stack.autoClose->stopWatcher(ownKey, status);
        if (code == 0 && status.code != 0) code = 2;
      }
      _exit(code);
    }
    int innerStatus = 0;
    while (waitpid(inner, &innerStatus, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(innerStatus) ? WEXITSTATUS(innerStatus) : 20;
  });
  if (!ready.receiveValue(key, qxtest::kChildTimeoutMs)) {
    ASSERT_TRUE(outer.wait());
    if (outer.exitCode() == kCannotMake) GTEST_SKIP() << "cannot make a pid namespace with its own /proc";
    FAIL() << "the watcher in the other namespace did not start: " << outer.exitCode();
  }
  EXPECT_EQ(channelEntries(), 4);
  f.stack.autoClose->removeDeadChannelObjects();
  EXPECT_EQ(channelEntries(), 4);
  done.send();
  EXPECT_TRUE(outer.succeeded()) << outer.exitCode();
  // Its owner removed them.
  EXPECT_EQ(channelEntries(), 0);
}

// Once an owner's semaphores are gone, anyone may make their names in
// /dev/shm and answer a request: a requester uses only semaphores of its own
// user. The owner of each entry is given through the seam.
TEST(AutoCloseManager, ARequestUsesOnlySemaphoresOfItsOwnUser) {
  tAutoCloseFixture f("AcForeign");
  const uid_t self = geteuid();
  const uid_t other = self == 65534 ? 65533 : 65534;
  struct tRow {
    const char* what;
    size_t given;  // of channelObjects: 2 the semaphore, 3 the reciprocal
    uid_t owner;
    int32_t code;
    int closes;
  };
  const tRow rows[] = {
      {"the semaphore another user's", 2, other, qxrt::kResourceNotFound, 0},
      {"the reciprocal another user's", 3, other, qxrt::kResourceNotFound, 0},
      {"both this user's", 2, self, 0, 1},
  };
  uint64_t session = 40;
  for (const tRow& row : rows) {
    gWatcherCloses.count = 0;
    const tSessionKey key = f.key(session++);
    qxerr::Status status;
    f.stack.autoClose->startWatcher(key, status);
    ASSERT_EQ(status.code, 0) << row.what;
    giveAwayForTesting(channelObjects(f.name, key)[row.given].c_str(), row.owner);
    qxerr::Status request;
    {
      qxtest::tWatchdog watchdog;
      f.stack.autoClose->requestClose(key, qxslid::kAutoCloseFromAnyProcess, request);
    }
    giveAwayForTesting(nullptr, 0);
    EXPECT_EQ(request.code, row.code) << row.what;
    EXPECT_EQ(gWatcherCloses.count, row.closes) << row.what;
    if (row.code != 0) {
      const std::string reason = "owned by uid " + std::to_string(other) + ", not by this process's user";
      EXPECT_NE(std::string(request.detail != nullptr ? request.detail : "").find(reason), std::string::npos)
          << row.what << ": " << (request.detail != nullptr ? request.detail : "");
    }
    f.stack.autoClose->stopWatcher(key, status);
    EXPECT_EQ(f.stack.autoClose->watcherCount(), 0u) << row.what;
    EXPECT_EQ(existing(channelObjects(f.name, key)), 0) << row.what;
  }
}

// A requester opens objects that exist and never makes any: without a
// watcher the request fails at once.
TEST(AutoCloseManager, ARequestWithoutAWatcherFailsAtOnce) {
  tAutoCloseFixture f("AcMissing");
  const tSessionKey key = f.key(19);
  qxerr::Status status;
  f.stack.autoClose->requestClose(key, qxslid::kAutoCloseFromAnyProcess, status);
  EXPECT_EQ(status.code, qxrt::kResourceNotFound);
  EXPECT_EQ(existing(channelObjects(f.name, key)), 0);
}

}  // namespace
