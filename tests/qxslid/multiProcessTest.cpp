// Several processes on one table: a close through another process's
// watcher, the purge after a killed process, a holder that ends before a
// close request reaches it, processes killed at random points while they
// register and unregister, and changes of the table killed at each write.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "qxerr/Status.h"
#include "qxslid/MutexCrossProcess.h"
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
  const std::string scope = qxtest::channelScope();
  inspect(state.lockDirectory(), base + "CrossProcessAutoCloseThreadSharedMemory" + scope);
  inspect(state.segmentDirectory(), base + "CrossProcessAutoCloseThreadSharedMemory" + scope);
  inspect("/dev/shm", "sem." + base + "CrossProcessAutoCloseThreadSemaphore" + scope);
  inspect("/dev/shm", "sem." + base + "CrossProcessAutoCloseThreadReciprocalSemaphore" + scope);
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

// True once `process` waits for the flock of `path` (a blocked request in /proc/locks).
bool waitsForFileLock(pid_t process, const std::string& path) {
  struct stat file {};
  if (stat(path.c_str(), &file) != 0) return false;
  const std::string wanted = std::to_string(process);
  return qxtest::pollUntil(
      [&] {
        std::ifstream locks("/proc/locks");
        std::string line;
        while (std::getline(locks, line)) {
          std::istringstream fields(line);
          std::string number, arrow, kind, mode, access, pid, device;
          fields >> number >> arrow >> kind >> mode >> access >> pid >> device;
          const size_t inode = device.rfind(':');
          if (arrow == "->" && kind == "FLOCK" && pid == wanted && inode != std::string::npos &&
              device.substr(inode + 1) == std::to_string(file.st_ino)) {
            return true;
          }
        }
        return false;
      },
      qxtest::kChildTimeoutMs);
}

// The holder of an "AnyProcess" session ends after the opener found it alive
// and before the close request reaches it: the request fails at once, since
// nobody maps the holder's objects any more; the record's processes are
// checked again, and the open goes on.
TEST(MultiProcess, AHolderThatEndsBeforeTheCloseRequestIsErased) {
  const std::string base = "MpHolderGone";
  qxtest::tTableStack stack(base);
  ASSERT_TRUE(stack.ok());
  qxtest::tPipe registered;
  qxtest::tChild holder([&] {
    qxtest::tTableStack own(base);
    useCloseFunction(own);
    qxerr::Status status;
    if (!registerHere(own, 60, qxslid::kAutoCloseFromAnyProcess, 1, status)) return 1;
    registered.send();
    pause();
    return 0;
  });
  ASSERT_TRUE(registered.receive());

  // Close requests wait for the auto-close lock, which this process holds.
  qxerr::Status status;
  qxslid::MutexCrossProcess requests((base + "AutoCloseManagerMutex").c_str(), status);
  requests.lock(status);
  ASSERT_EQ(status.code, 0);
  qxtest::tPipe result;
  qxtest::tChild opener([&] {
    qxtest::tTableStack own(base);
    useCloseFunction(own);
    qxerr::Status opened;
    registerHere(own, 61, qxslid::kAutoCloseNever, 1, opened);
    result.sendValue(opened.code);
    unregisterHere(own, 61);
    return 0;
  });
  ASSERT_TRUE(waitsForFileLock(opener.pid(), requests.path())) << "the opener never asked for a close";
  holder.kill(SIGKILL);
  ASSERT_TRUE(holder.wait());
  requests.unlock();

  int32_t code = 1;
  ASSERT_TRUE(result.receiveValue(code));
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(opener.succeeded());
  // The holder's record went, and its channel with it.
  EXPECT_EQ(census(stack).records, 0u);
  EXPECT_EQ(deadChannelObjects(base), std::vector<std::string>{});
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

// ---- Changes of the table killed at any write -----------------------------

// Exit codes of a process killed at a write: a single word, or a copy.
constexpr int kKilledAtAWord = 9;
constexpr int kKilledInACopy = 10;

// Ends the process before its `at`-th write to the table; with `tear`, half
// of a copy's bytes are garbage first, as a kill inside the copy may leave them.
class tKillAtWrite : public qxslid::iTableWriteObserver {
 public:
  tKillAtWrite(int at, bool tear) : _at(at), _tear(tear) {}
  void beforeWrite(void* bytes, size_t length, bool tearable) noexcept override {
    if (++_seen < _at) return;
    if (_tear && tearable) std::memset(bytes, 0xA5, (length + 1) / 2);
    _exit(tearable ? kKilledInACopy : kKilledAtAWord);
  }

 private:
  int _at;
  bool _tear;
  int _seen = 0;
};

struct tNamedSession {
  uint32_t session;
  std::string name;
};

void fillTable(qxslid::SessionInformationTable& table, const std::vector<tNamedSession>& records) {
  qxerr::Status status;
  ScopedLock lock(table, status);
  table.setDataSize(0);
  for (const tNamedSession& r : records) {
    const qxslid::tSessionRecordFields fields{
        kSharedDevice, {r.session, 7, 7, 7, 7}, qxslid::kNoLinkedSession, 0, 0, 0, 1, 1, 0, {}};
    qxslid::SessionInformationEntry entry(fields, r.name.c_str(), "", status);
    table.append(entry.bytes(), entry.length(), status);
  }
  ASSERT_EQ(status.code, 0);
}

// The sessions in table order, once the lock has finished what a killed process left.
std::vector<uint32_t> sessionsOf(qxslid::SessionInformationTable& table) {
  std::vector<uint32_t> sessions;
  qxerr::Status status;
  ScopedLock lock(table, status);
  EXPECT_TRUE(table.isValid());
  for (uint8_t* at = table.begin(); at != table.end(); at = qxslid::SessionInformationTable::next(at)) {
    sessions.push_back(static_cast<uint32_t>(qxslid::tRecordView(at).session()));
  }
  return sessions;
}

using tChange = std::function<void(qxslid::SessionInformationTable&, qxerr::Status&)>;

// Runs `change` in a process of its own on the table `name`, killed at its
// `at`-th write; the exit code, 0 when the change finished first.
int runKilledAt(const std::string& name, int at, bool tear, const tChange& change) {
  qxtest::tChild child([&] {
    qxerr::Status status;
    qxslid::SessionInformationTable table(new qxslid::GrowableSharedMemory(name.c_str(), status));
    tKillAtWrite killer(at, tear);
    // Before the lock: finishing a change that a killed process left counts too.
    table.observeWrites(&killer);
    ScopedLock lock(table, status);
    if (!lock.locked()) return 2;
    change(table, status);
    return status.code == 0 ? 0 : 3;
  });
  child.wait();
  return child.exitCode();
}

// Every record that is not removed stays exactly once and in its place; a
// removed one stays at most once.
void expectEveryRecordKept(const std::vector<uint32_t>& sessions, const std::vector<tNamedSession>& records,
                           const std::vector<uint32_t>& removed, bool finished) {
  size_t next = 0;
  for (const tNamedSession& r : records) {
    const bool dropped = std::find(removed.begin(), removed.end(), r.session) != removed.end();
    if (next < sessions.size() && sessions[next] == r.session && !(finished && dropped)) {
      ++next;
    } else {
      EXPECT_TRUE(dropped) << "session " << r.session << " was lost";
    }
  }
  EXPECT_EQ(next, sessions.size()) << "a record is there twice or out of place";
}

TEST(MultiProcess, AChangeKilledAtAnyWriteLosesAndRepeatsNoRecord) {
  const std::string name = "MpKilledChange";
  qxerr::Status status;
  qxslid::SessionInformationTable table(new qxslid::GrowableSharedMemory(name.c_str(), status));
  ASSERT_EQ(status.code, 0);
  // Moved in several pieces: longer than twice the gap in front of it.
  const std::string longName(160, 'L');
  struct tCase {
    const char* what;
    std::vector<tNamedSession> records;
    std::vector<uint32_t> removed;
    bool purge;  // else: one erase
  };
  const tCase cases[] = {
      {"with records of equal length, a child killed while erasing the first leaves no session key twice",
       {{1, "Dev1"}, {2, "Dev2"}},
       {1},
       false},
      {"a purge of records at the start, in the middle and at the end, moving the others",
       {{1, "Gone1"}, {2, "Kept2"}, {3, longName}, {4, "Gone4"}, {5, "Gone5"}, {6, "Kept6"}, {7, "Gone7"}},
       {1, 4, 5, 7},
       true},
  };
  for (const tCase& c : cases) {
    const tChange change = [&c](qxslid::SessionInformationTable& t, qxerr::Status& s) {
      if (c.purge) {
        std::vector<uint32_t> removed = c.removed;
        t.removeIf(
            [](const uint8_t* record, void* user) {
              const auto& sessions = *static_cast<const std::vector<uint32_t>*>(user);
              const auto session = static_cast<uint32_t>(qxslid::tRecordView(record).session());
              return std::find(sessions.begin(), sessions.end(), session) != sessions.end();
            },
            &removed, s);
        return;
      }
      for (uint8_t* at = t.begin(); at != t.end(); at = qxslid::SessionInformationTable::next(at)) {
        if (qxslid::tRecordView(at).session() == c.removed[0]) {
          t.erase(at, s);
          return;
        }
      }
    };
    const tChange nothing = [](qxslid::SessionInformationTable&, qxerr::Status&) {};
    // Killed at each write in turn until the change finishes; where the
    // write is a copy, a second time with that copy half done.
    bool finished = false;
    for (int at = 1; !finished; ++at) {
      for (const bool tear : {false, true}) {
        SCOPED_TRACE(std::string(c.what) + ": killed at write " + std::to_string(at) + (tear ? ", torn" : ""));
        fillTable(table, c.records);
        const int changed = runKilledAt(name, at, tear, change);
        finished = changed == 0;
        if (finished) {
          EXPECT_EQ(sessionsOf(table).size(), c.records.size() - c.removed.size());
          expectEveryRecordKept(sessionsOf(table), c.records, c.removed, true);
          break;
        }
        ASSERT_TRUE(changed == kKilledAtAWord || changed == kKilledInACopy) << changed;
        // The next process to lock finishes the change: here it is killed at
        // its first write, and the lock of this process finishes it.
        const int finishing = runKilledAt(name, 1, tear, nothing);
        ASSERT_TRUE(finishing == 0 || finishing == kKilledAtAWord || finishing == kKilledInACopy) << finishing;
        expectEveryRecordKept(sessionsOf(table), c.records, c.removed, false);
        if (HasFailure()) return;
        if (changed == kKilledAtAWord) break;
      }
    }
  }
}

}  // namespace
