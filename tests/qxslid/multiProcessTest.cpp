// Several processes on one table: a close through another process's
// watcher, the purge after a killed process, and processes killed at random
// points while they register and unregister.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "qxerr/Status.h"
#include "qxslid/SessionInformationEntry.h"
#include "qxslid/SessionInformationManager.h"
#include "qxslid/SessionInformationTable.h"
#include "stateTestSupport.h"
#include "tableStack.h"

namespace {

namespace fs = std::filesystem;
using qxslid::ScopedLock;
using qxslid::SessionInformationManager;

const nQXORB100::tGUID kSharedDevice = [] {
  uint8_t bytes[16] = {0x4d, 0x50};
  return nQXORB100::tGUID(bytes);
}();

// The manager of this process's stack, for the close function.
qxtest::tTableStack* gStack = nullptr;
std::atomic<int> gProcessCloses{0};

// Closes as the plug-in does: removes the session's record of this process.
long removingClose(unsigned long session) {
  ++gProcessCloses;
  qxerr::Status status;
  ScopedLock lock(*gStack->manager, status);
  gStack->manager->removeSessionOfHandle(lock, static_cast<uint32_t>(session), status);
  return 0;
}

void useCloseFunction(qxtest::tTableStack& stack) {
  gStack = &stack;
  qxerr::Status status;
  ScopedLock lock(*stack.manager, status);
  stack.manager->setCloseFunction(lock, &removingClose, status);
}

bool registerHere(qxtest::tTableStack& stack, uint32_t session, int32_t behaviour, uint64_t mask,
                  qxerr::Status& status) {
  ScopedLock lock(*stack.manager, status);
  if (!stack.manager->checkConflictsHere(lock, kSharedDevice, qxtest::kResourceReserved, 0, mask, 0, status))
    return false;
  stack.manager->addSessionHere(lock, kSharedDevice, session, qxtest::kNoLinked, 0, behaviour, 0, mask, 8, 0, {}, "Mp",
                                "", status);
  return status.code == 0;
}

void unregisterHere(qxtest::tTableStack& stack, uint32_t session) {
  qxerr::Status status;
  ScopedLock lock(*stack.manager, status);
  stack.manager->removeSessionOfHandle(lock, session, status);
}

struct tTableCensus {
  uint32_t records = 0;
  uint32_t dead = 0;
  bool valid = false;
};

// Looks at the table without repairing it.
tTableCensus census(qxtest::tTableStack& stack) {
  tTableCensus c;
  qxerr::Status status;
  ScopedLock lock(*stack.table, status);
  c.valid = stack.table->isValid();
  if (!c.valid) return c;
  for (uint8_t* at = stack.table->begin(); at != stack.table->end(); at = qxslid::SessionInformationTable::next(at)) {
    ++c.records;
    const qxslid::tSessionKey key = qxslid::tRecordView(at).key();
    qxerr::Status own;
    if (!stack.checker.isAlive(static_cast<int64_t>(key.ownerProcessId), key.ownerStartTime, own) ||
        !stack.checker.isAlive(static_cast<int64_t>(key.registrarProcessId), key.registrarStartTime, own)) {
      ++c.dead;
    }
  }
  return c;
}

// Channel objects of this user whose registrar, by its name, has ended.
std::vector<std::string> deadChannelObjects(const std::string& base) {
  std::vector<std::string> dead;
  auto inspect = [&](const fs::path& directory, const std::string& prefix) {
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(directory, ignored)) {
      const std::string name = entry.path().filename();
      if (name.rfind(prefix, 0) != 0) continue;
      int session = 0;
      int process = 0;
      int start = 0;
      if (std::sscanf(name.c_str() + prefix.size(), "_%d_%d_%d", &session, &process, &start) != 3) continue;
      if (!qxslid::isAliveLow32(process, start)) dead.push_back(entry.path());
    }
  };
  const auto& state = qxtest::sharedStateDirectory();
  inspect(state.lockDirectory(), base + "CrossProcessAutoCloseThreadSharedMemory");
  inspect(state.segmentDirectory(), base + "CrossProcessAutoCloseThreadSharedMemory");
  inspect("/dev/shm", "sem." + base + "CrossProcessAutoCloseThreadSemaphore");
  inspect("/dev/shm", "sem." + base + "CrossProcessAutoCloseThreadReciprocalSemaphore");
  return dead;
}

// A session of another process with "AnyProcess" is closed through that
// process's watcher, and the open goes on.
TEST(MultiProcess, AnotherProcessesSessionIsClosedThroughItsWatcher) {
  qxtest::tTableStack stack("MpWatcher");
  ASSERT_TRUE(stack.ok());
  // An open registers the close function before it checks for conflicts.
  useCloseFunction(stack);
  qxtest::tPipe registered;
  qxtest::tPipe done;
  qxtest::tPipe closes;
  qxtest::tChild owner([&] {
    qxtest::tTableStack own("MpWatcher");
    useCloseFunction(own);
    gProcessCloses = 0;
    qxerr::Status status;
    if (!registerHere(own, 40, qxslid::kAutoCloseFromAnyProcess, 1, status)) return 1;
    registered.send();
    if (!done.receive(qxtest::kChildTimeoutMs)) return 2;
    closes.sendValue(gProcessCloses.load());
    return 0;
  });
  ASSERT_TRUE(registered.receive());
  EXPECT_EQ(census(stack).records, 1u);
  qxerr::Status status;
  {
    qxtest::tWatchdog watchdog;
    EXPECT_TRUE(registerHere(stack, 41, qxslid::kAutoCloseNever, 1, status));
  }
  EXPECT_EQ(status.code, 0);
  done.send();
  int closed = 0;
  ASSERT_TRUE(closes.receiveValue(closed));
  EXPECT_EQ(closed, 1);
  EXPECT_TRUE(owner.succeeded());
  const tTableCensus after = census(stack);
  EXPECT_EQ(after.records, 1u);  // this process's session alone
  unregisterHere(stack, 41);
}

// A killed process leaves its record and its channel: the purge removes
// both, and the start-up purge removes channel objects without a record.
TEST(MultiProcess, TheRecordAndChannelOfAKilledProcessArePurged) {
  const std::string base = "MpKilled";
  qxtest::tTableStack stack(base);
  for (const bool withRecord : {true, false}) {
    SCOPED_TRACE(withRecord ? "purge of the record" : "start-up purge of the channel");
    qxtest::tPipe registered;
    qxtest::tChild owner([&] {
      qxtest::tTableStack own(base);
      useCloseFunction(own);
      qxerr::Status status;
      if (!registerHere(own, 50, qxslid::kAutoCloseFromAnyProcess, 1, status)) return 1;
      registered.send();
      pause();
      return 0;
    });
    ASSERT_TRUE(registered.receive());
    owner.kill(SIGKILL);
    owner.wait();
    EXPECT_EQ(deadChannelObjects(base).size(), 4u);
    qxerr::Status status;
    if (withRecord) {
      stack.manager->purge(status);
    } else {
      {
        ScopedLock lock(*stack.table, status);
        stack.table->setDataSize(0);
      }
      qxtest::tTableStack restarted(base);
    }
    EXPECT_EQ(census(stack).records, 0u);
    EXPECT_TRUE(deadChannelObjects(base).empty());
  }
}

// glibc makes a named semaphore under a temporary name ("sem." and six
// characters) and links it into place; a process killed in between leaves
// the temporary file. These are the ones of this user.
std::vector<std::string> temporarySemaphores() {
  std::vector<std::string> found;
  for (const auto& entry : fs::directory_iterator("/dev/shm")) {
    const std::string name = entry.path().filename();
    struct stat info {};
    if (name.size() == 10 && name.rfind("sem.", 0) == 0 && lstat(entry.path().c_str(), &info) == 0 &&
        info.st_uid == geteuid()) {
      found.push_back(entry.path());
    }
  }
  return found;
}

// Processes register and unregister with every behaviour, several at a
// time, while this process registers too; each is killed at a random point.
// Nothing hangs, the table stays valid without repair, and one start-up
// purge leaves no stale record and no channel object of a dead process.
TEST(MultiProcess, ProcessesKilledAtRandomPointsLeaveAValidTable) {
  constexpr int kChildren = 200;
  constexpr int kAtOnce = 4;
  const char* fixedSeed = std::getenv("QXDMM_TEST_SEED");
  const unsigned seed =
      fixedSeed != nullptr ? static_cast<unsigned>(std::strtoul(fixedSeed, nullptr, 10)) : std::random_device{}();
  std::printf("seed %u (QXDMM_TEST_SEED repeats it)\n", seed);
  std::mt19937 random(seed);
  const std::string base = qxslid::kSessionInformationName;

  const std::vector<std::string> temporaryBefore = temporarySemaphores();
  qxtest::tTableStack stack(base);
  useCloseFunction(stack);
  struct tRunner {
    std::unique_ptr<qxtest::tPipe> progress;
    std::unique_ptr<qxtest::tChild> child;
    int stepsLeft;
  };
  std::vector<tRunner> running;
  // Killed children are reaped as they end, without waiting for each.
  std::vector<std::unique_ptr<qxtest::tChild>> dying;
  int started = 0;
  auto start = [&] {
    tRunner runner;
    runner.progress = std::make_unique<qxtest::tPipe>();
    runner.stepsLeft = std::uniform_int_distribution<int>(1, 8)(random);
    const unsigned childSeed = random();
    qxtest::tPipe* progress = runner.progress.get();
    runner.child = std::make_unique<qxtest::tChild>([progress, childSeed, base] {
      std::mt19937 own(childSeed);
      qxtest::tTableStack mine(base);
      useCloseFunction(mine);
      for (uint32_t session = 1; session < 1000; ++session) {
        const auto behaviour = static_cast<int32_t>(own() % 3);
        const uint64_t mask = uint64_t{1} << (own() % 8);
        qxerr::Status status;
        ScopedLock lock(*mine.manager, status);
        // Whatever a killed process left must already be valid.
        if (!mine.table->isValid() && !progress->send('X')) return 1;
        mine.manager->addSessionHere(lock, kSharedDevice, session, qxtest::kNoLinked, 0, behaviour, 0, mask, 8, 0, {},
                                     "Child", "", status);
        lock.release();
        if (!progress->send()) return 1;
        unregisterHere(mine, session);
        if (!progress->send()) return 1;
      }
      return 0;
    });
    ++started;
    running.push_back(std::move(runner));
  };

  uint32_t parentSession = 1000;
  int events = 0;
  while (started < kChildren || !running.empty()) {
    while (started < kChildren && static_cast<int>(running.size()) < kAtOnce) start();
    std::vector<pollfd> waits;
    for (auto& r : running) waits.push_back({r.progress->readEnd(), POLLIN, 0});
    const int ready = poll(waits.data(), waits.size(), qxtest::kChildTimeoutMs);
    ASSERT_GT(ready, 0) << "no child made progress: a hang";
    std::erase_if(dying, [](auto& child) { return child->reapIfEnded(); });
    for (size_t i = running.size(); i-- > 0;) {
      if ((waits[i].revents & (POLLIN | POLLHUP)) == 0) continue;
      tRunner& r = running[i];
      char step = 0;
      const bool received = r.progress->receive(&step, 1, 0);
      EXPECT_NE(step, 'X') << "a child found an invalid table";
      if (!received || --r.stepsLeft == 0) {
        r.child->kill(SIGKILL);
        dying.push_back(std::move(r.child));
        running.erase(running.begin() + static_cast<std::ptrdiff_t>(i));
      }
      if (++events % 25 == 0) {
        qxtest::tWatchdog watchdog;
        EXPECT_TRUE(census(stack).valid) << "a killed process left an invalid table";
        qxerr::Status status;
        const uint64_t mask = uint64_t{1} << (random() % 8);
        if (registerHere(stack, ++parentSession, static_cast<int32_t>(random() % 2), mask, status)) {
          unregisterHere(stack, parentSession);
        }
      }
    }
  }

  for (auto& child : dying) ASSERT_TRUE(child->wait());
  dying.clear();
  const tTableCensus before = census(stack);
  EXPECT_TRUE(before.valid) << "a killed process left an invalid table";
  qxtest::tTableStack restarted(base);
  const tTableCensus after = census(restarted);
  EXPECT_TRUE(after.valid);
  EXPECT_EQ(after.dead, 0u);
  EXPECT_EQ(after.records, 0u);
  EXPECT_EQ(deadChannelObjects(base), std::vector<std::string>{});
  // The children's half-made semaphores are no channel objects; the test
  // removes what its kills left.
  for (const std::string& path : temporarySemaphores()) {
    if (std::find(temporaryBefore.begin(), temporaryBefore.end(), path) == temporaryBefore.end()) fs::remove(path);
  }
}

}  // namespace
