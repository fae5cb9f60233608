// Auto-close: channel names and objects, the watcher's one request, direct
// closes, and the waits that must end (a dead requester, a close that
// outlasts the time-out, an owner that does not answer).
#include <dirent.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "qxerr/Status.h"
#include "qxrt/codes.h"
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

// The four objects of a key's channel.
std::vector<std::string> channelObjects(const std::string& base, const tSessionKey& key) {
  const auto& state = qxtest::sharedStateDirectory();
  const std::string x = suffix(key);
  return {state.lockDirectory() + "/" + base + "CrossProcessAutoCloseThreadSharedMemory" + x + "Mutex",
          state.segmentDirectory() + "/" + base + "CrossProcessAutoCloseThreadSharedMemory" + x + "SharedMemory",
          "/dev/shm/sem." + base + "CrossProcessAutoCloseThreadSemaphore" + x,
          "/dev/shm/sem." + base + "CrossProcessAutoCloseThreadReciprocalSemaphore" + x};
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
