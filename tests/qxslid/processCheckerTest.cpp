// Process identity and liveness: the stat-line parser, the liveness rules
// and the identity of the calling process across a fork.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "qxerr/Status.h"
#include "qxslid/ProcessChecker.h"
#include "stateTestSupport.h"

namespace {

using qxslid::parseStatStartTime;
using qxslid::ProcessCheckerLinux;
using qxslid::processStartTime;

// A stat line whose field 22 is `start`: fields 4 to 21 count 4, 5, ...
std::string statLine(const std::string& name, const std::string& start, int fieldsAfter = 3) {
  // The state letter S is field 3, so the loop goes on from field 4. The name is put between the
  // parentheses as it is, so it may bring blanks and parentheses of its own. With fieldsAfter 0
  // the newline follows the start time directly.
  std::string line = "4321 (" + name + ") S";
  for (int field = 4; field <= 21; ++field) line += " " + std::to_string(field);
  line += " " + start;
  for (int i = 0; i < fieldsAfter; ++i) line += " 0";
  return line + "\n";
}

// The length is passed separately, so the empty row reaches the parser as a non-null pointer with
// size 0; the null pointer has its own check in the test.
uint64_t parse(const std::string& line) { return parseStatStartTime(line.data(), line.size()); }

// A start time of 0 is the parser's answer for every line it cannot use, so the failing rows all
// expect 0 and no error is reported in another way.
TEST(StatLine, TheStartTimeIsField22CountedAfterTheLastParenthesis) {
  struct tCase {
    const char* what;
    std::string line;
    uint64_t start;
  };
  // Cutting before " 98765" leaves a line that ends with field 21, so a parser that took the last
  // field it found would answer 21 instead of 0.
  const std::string cut = statLine("bash", "98765");
  // In the name that looks like fields, counting from the first parenthesis makes S field 3, 1
  // field 4 and 19 field 22, so only counting from the last one gives 42. The row without a
  // parenthesis has 99 in the place of field 22, yet must give 0: blanks alone are not enough to
  // find the field.
  const tCase cases[] = {
      {"plain name", statLine("bash", "98765"), 98765},
      {"blanks and parentheses in the name", statLine("a) b (c", "98765"), 98765},
      {"only parentheses", statLine(") ) (", "7"), 7},
      {"a name that looks like fields", statLine("x) S 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19", "42"), 42},
      {"the last field", statLine("bash", "123", 0), 123},
      {"largest 64-bit value", statLine("bash", "18446744073709551615"), UINT64_MAX},
      {"past 64 bits", statLine("bash", "18446744073709551616"), 0},
      {"not a number", statLine("bash", "12x"), 0},
      {"fewer fields", cut.substr(0, cut.find(" 98765")), 0},
      {"no parenthesis", "4321 bash S 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 99\n", 0},
      {"empty", "", 0},
  };
  for (const tCase& c : cases) EXPECT_EQ(parse(c.line), c.start) << c.what;
  // The length is 10 here, so the pointer itself has to be checked; a test for an empty length
  // would not stop the read.
  EXPECT_EQ(parseStatStartTime(nullptr, 10), 0u);
}

// The state letter is field 3, the first after the last parenthesis.
TEST(StatLine, TheStateIsTheFieldAfterTheLastParenthesis) {
  struct tCase {
    const char* what;
    std::string line;
    char state;
  };
  std::string zombie = statLine("bash", "98765");
  // The search finds the closing parenthesis, and two characters on is the state letter. One
  // letter replaces one, so the rest of the line stays as it was.
  zombie.replace(zombie.find(") S") + 2, 1, "Z");
  // In "4321 (a) Z (b) R" the first parenthesis is followed by Z and the last by R, and R is the
  // state. A field of more than one letter is refused, not cut to its first letter, so ZZ gives 0.
  const tCase cases[] = {
      {"sleeping", statLine("bash", "98765"), 'S'},
      {"a zombie", zombie, 'Z'},
      {"a name that holds a state", "4321 (a) Z (b) R 4 5\n", 'R'},
      {"a longer word", "4321 (bash) ZZ 4 5\n", 0},
      {"nothing after the name", "4321 (bash)", 0},
      {"no parenthesis", "4321 bash S 4 5\n", 0},
  };
  for (const tCase& c : cases) {
    EXPECT_EQ(qxslid::parseStatState(c.line.data(), c.line.size()), c.state) << c.what;
  }
  EXPECT_EQ(qxslid::parseStatState(nullptr, 10), 0);
}

TEST(ProcessCheckerLinux, LivenessByIdAndStartTime) {
  ProcessCheckerLinux checker;
  qxerr::Status identityStatus;
  // The calling process is the one pair of id and start time sure to be alive during the test, so
  // the rows that should be dead are made by changing one half of it.
  const qxslid::tProcessIdentity self = checker.currentIdentity(identityStatus);
  ASSERT_EQ(identityStatus.code, 0);
  const qxslid::tProcessIdentity ended = qxtest::endedProcess();
  // With a start time of 0 the reaped child would be dead for the same reason as the "unreadable"
  // row and would show nothing about a missing process.
  ASSERT_NE(ended.startTime, 0u);
  qxerr::Status failed;
  // A status that already holds an error makes isAlive answer true without judging: the last row
  // passes id 0 and start time 0, which are dead under a good status.
  failed.mergeCode(-1);

  struct tCase {
    const char* what;
    int64_t processId;
    uint64_t startTime;
    qxerr::Status* status;
    bool alive;
  };
  qxerr::Status ok;
  // The ids out of range guard the probe with kill: 0 means the caller's process group and -1
  // every process it may signal, so both could seem to exist. Cut to 32 bits, 2^31 turns negative
  // and 2^32 + id becomes this very process, so the range has to be checked before the id is
  // narrowed.
  const tCase cases[] = {
      {"this process", self.processId, self.startTime, &ok, true},
      {"this process with another start time", self.processId, self.startTime + 1, &ok, false},
      {"start time 0 (unreadable)", self.processId, 0, &ok, false},
      {"a reaped child", ended.processId, ended.startTime, &ok, false},
      {"id 0", 0, self.startTime, &ok, false},
      {"id -1", -1, self.startTime, &ok, false},
      {"id 2^31", int64_t{1} << 31, self.startTime, &ok, false},
      {"id 2^32 + this id (this process in its low bits)", (int64_t{1} << 32) + self.processId, self.startTime, &ok,
       false},
      {"a status that already failed", 0, 0, &failed, true},
  };
  for (const tCase& c : cases) {
    EXPECT_EQ(checker.isAlive(c.processId, c.startTime, *c.status), c.alive) << c.what;
  }
  // The rows before the last share this status, so one check shows that finding a process dead is
  // an answer, not an error.
  EXPECT_EQ(ok.code, 0);
}

uint64_t unreadableStartTime(int64_t) { return 0; }
// The reader is given only a process id, so the answer wanted by a row reaches it through this
// variable.
uint64_t gAnsweredStartTime = 0;
uint64_t answeredStartTime(int64_t) { return gAnsweredStartTime; }

// What the stat file gives decides only when it can be read: a process that
// exists and hides it (hidepid, non-dumpable) is alive, one that does not
// exist is dead whatever its stat file would say.
TEST(ProcessCheckerLinux, AStartTimeThatCannotBeReadKeepsAProcessThatExistsAlive) {
  ProcessCheckerLinux real;
  qxerr::Status identityStatus;
  const qxslid::tProcessIdentity self = real.currentIdentity(identityStatus);
  ASSERT_EQ(identityStatus.code, 0);
  const qxslid::tProcessIdentity ended = qxtest::endedProcess();
  // Here startTime is what a record claims about the process, and answered is what the replaced
  // reader reports for it now.
  struct tCase {
    const char* what;
    int64_t processId;
    uint64_t startTime;
    qxslid::tStartTimeReader read;
    uint64_t answered;  // what answeredStartTime gives
    bool alive;
  };
  // A start time read as T + 1 where T was recorded means that the id now belongs to a later
  // process, so the recorded one is dead. A reader answer of 0 proves nothing, so there the
  // existence of the process decides.
  const tCase cases[] = {
      {"exists, stat unreadable", self.processId, self.startTime, &unreadableStartTime, 0, true},
      {"exists, stat unreadable, another start time", self.processId, self.startTime + 1, &unreadableStartTime, 0,
       true},
      {"exists, the same start time read", self.processId, self.startTime, &answeredStartTime, self.startTime, true},
      {"exists, another start time read", self.processId, self.startTime, &answeredStartTime, self.startTime + 1,
       false},
      {"gone, stat unreadable", ended.processId, ended.startTime, &unreadableStartTime, 0, false},
      {"gone, its start time read", ended.processId, ended.startTime, &answeredStartTime, ended.startTime, false},
  };
  for (const tCase& c : cases) {
    // Set before isAlive runs, because the checker calls the reader during the judgement.
    gAnsweredStartTime = c.answered;
    ProcessCheckerLinux checker(c.read);
    qxerr::Status status;
    EXPECT_EQ(checker.isAlive(c.processId, c.startTime, status), c.alive) << c.what;
    EXPECT_EQ(status.code, 0) << c.what;
    // Both values are cut to 32 bits, so this form can compare only the low half of the start
    // time. T and T + 1 differ there too, so it must agree with the full form in each row.
    EXPECT_EQ(qxslid::isAliveLow32(static_cast<int32_t>(c.processId), static_cast<int32_t>(c.startTime), c.read),
              c.alive)
        << c.what << " (low 32 bits)";
  }
}

// Whether a mount of /proc is an instance of its own (Linux 5.8): before,
// its options would change the /proc of every process.
bool procMountsAreInstances() {
  utsname system{};
  int major = 0;
  int minor = 0;
  // The parts are compared as numbers: 5.10 passes because 10 is at least 8, and 4.19 fails on its
  // major number. A release that cannot be read counts as too old, so the test is skipped.
  return uname(&system) == 0 && std::sscanf(system.release, "%d.%d", &major, &minor) == 2 &&
         (major > 5 || (major == 5 && minor >= 8));
}

// /proc mounted with hidepid=2 in a mount namespace of its own: a child of
// the same unprivileged user that made itself non-dumpable answers kill(pid,
// 0), but its stat file is hidden. Needs root for the mount.
TEST(ProcessCheckerLinux, ANonDumpableChildUnderHidepidIsAlive) {
  // Kept apart from the child's other exit codes, so that a missing precondition ends in a skip
  // and not in a failure.
  constexpr int kCannotMake = 77;
  if (geteuid() != 0) GTEST_SKIP() << "needs root to mount /proc with hidepid";
  if (!procMountsAreInstances()) GTEST_SKIP() << "needs Linux 5.8 for a /proc of its own options";
  qxtest::tChild checker([] {
    // The order matters: first a mount namespace of its own, then all mounts made private, so that
    // the new /proc does not spread back to the namespace of the test run. All of it needs root
    // and so comes before the change of user.
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("proc", "/proc", "proc", MS_NOSUID | MS_NODEV | MS_NOEXEC, "hidepid=2") != 0) {
      return kCannotMake;
    }
    // The group goes first, since a process that has given up root by setuid may no longer change
    // its group. The hidden child is started after this and inherits the same user.
    if (setgid(65534) != 0 || setuid(65534) != 0) return 10;
    qxtest::tPipe started;
    qxtest::tPipe done;
    qxtest::tChild hidden([&] {
      if (prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) != 0) return 1;
      // A process always reads its own stat file.
      started.sendValue(processStartTime(getpid()));
      // Staying until it is told to end keeps the child alive while it is judged; the time limit
      // ends it if the message never comes.
      return done.receive(qxtest::kChildTimeoutMs) ? 0 : 2;
    });
    uint64_t start = 0;
    if (!started.receiveValue(start) || start == 0) return 11;
    // Checks that the setting is the wanted one: the process can be signalled, but its start time
    // cannot be read. If not, the child is released first, so that it need not wait out its limit.
    if (kill(hidden.pid(), 0) != 0 || processStartTime(hidden.pid()) != 0) {
      done.send();
      return kCannotMake;
    }
    ProcessCheckerLinux judge;
    qxerr::Status status;
    const bool alive =
        judge.isAlive(hidden.pid(), start, status) && qxslid::isAliveLow32(hidden.pid(), static_cast<int32_t>(start));
    // Sent only after the judgement; earlier, the child could end before isAlive looks at it.
    done.send();
    if (!hidden.succeeded()) return 12;
    return alive && status.code == 0 ? 0 : 1;
  });
  ASSERT_TRUE(checker.wait());
  if (checker.exitCode() == kCannotMake) GTEST_SKIP() << "cannot mount /proc with hidepid or hide a stat file";
  EXPECT_EQ(checker.exitCode(), 0);
}

// kill(1, 0) fails with EPERM for an unprivileged process: the start time decides.
TEST(ProcessCheckerLinux, AnotherUsersProcessIsJudgedByItsStartTime) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to switch a child to uid 65534";
  // Read while still root and handed to the child by the fork.
  const uint64_t initStart = processStartTime(1);
  ASSERT_NE(initStart, 0u);
  qxtest::tChild child([&] {
    if (setgid(65534) != 0 || setuid(65534) != 0) return 10;
    // EPERM says that process 1 exists but may not be signalled. Any other result would leave the
    // case untested, so it gets an exit code of its own.
    if (kill(1, 0) == 0 || errno != EPERM) return 11;
    ProcessCheckerLinux checker;
    qxerr::Status status;
    if (!checker.isAlive(1, initStart, status)) return 1;
    // Shows that EPERM alone is not taken as alive: the same process with a start time one higher
    // is dead.
    if (checker.isAlive(1, initStart + 1, status)) return 2;
    return status.code == 0 ? 0 : 3;
  });
  EXPECT_TRUE(child.succeeded()) << child.exitCode();
}

// A process that ended and waits for its parent to reap it (a zombie: as a
// killed process is until then) keeps its id and its stat file, but runs
// nothing: no watcher of its sessions answers, so they are dead.
TEST(ProcessCheckerLinux, AnEndedProcessNotYetReapedIsDead) {
  qxtest::tChild child([] { return 0; });
  ASSERT_TRUE(child.started());
  siginfo_t ended{};
  // WNOWAIT waits for the end but leaves the child unreaped. Without it the zombie and its stat
  // file would be gone before the checks.
  ASSERT_EQ(waitid(P_PID, static_cast<id_t>(child.pid()), &ended, WEXITED | WNOWAIT), 0);
  ASSERT_EQ(qxtest::processState(child.pid()), 'Z');
  // The start time can still be read and is the right one, so only the state Z can make the answer
  // dead.
  const uint64_t start = processStartTime(child.pid());
  ASSERT_NE(start, 0u);
  ProcessCheckerLinux checker;
  qxerr::Status status;
  EXPECT_FALSE(checker.isAlive(child.pid(), start, status));
  EXPECT_FALSE(qxslid::isAliveLow32(child.pid(), static_cast<int32_t>(start)));
  EXPECT_EQ(status.code, 0);
  // Reaps the child at last, which also shows that the earlier wait left it in place.
  EXPECT_TRUE(child.wait());
}

TEST(ProcessCheckerLinux, ARenamedProcessKeepsItsStartTime) {
  qxtest::tPipe rename;
  qxtest::tPipe renamed;
  qxtest::tPipe done;
  qxtest::tChild child([&] {
    // Holds the rename back until the parent has read the start time under the old name.
    if (!rename.receive()) return 1;
    prctl(PR_SET_NAME, "a) b (c", 0, 0, 0);
    renamed.send();
    return done.receive() ? 0 : 2;
  });
  const uint64_t before = processStartTime(child.pid());
  ASSERT_NE(before, 0u);
  rename.send();
  ASSERT_TRUE(renamed.receive());
  // Reading the name back proves that the rename took effect; otherwise an unchanged start time
  // would show nothing.
  std::string comm;
  std::getline(std::ifstream("/proc/" + std::to_string(child.pid()) + "/comm"), comm);
  EXPECT_EQ(comm, "a) b (c");
  EXPECT_EQ(processStartTime(child.pid()), before);
  ProcessCheckerLinux checker;
  qxerr::Status status;
  EXPECT_TRUE(checker.isAlive(child.pid(), before, status));
  done.send();
  EXPECT_TRUE(child.succeeded());
}

TEST(ProcessCheckerLinux, TheCurrentIdentityIsReadAgainAfterAFork) {
  ProcessCheckerLinux checker;
  qxerr::Status status;
  const qxslid::tProcessIdentity parent = checker.currentIdentity(status);
  ASSERT_EQ(status.code, 0);
  EXPECT_EQ(parent.processId, getpid());
  EXPECT_EQ(parent.startTime, processStartTime(getpid()));
  // The child uses the checker copied by the fork, which has already answered for the parent. An
  // identity kept from that call would carry the parent's id and fail here.
  qxtest::tChild child([&] {
    qxerr::Status own;
    const qxslid::tProcessIdentity self = checker.currentIdentity(own);
    return self.processId == getpid() && self.startTime == processStartTime(getpid()) &&
                   self.processId != parent.processId
               ? 0
               : 1;
  });
  EXPECT_TRUE(child.succeeded());

  qxerr::Status failed;
  failed.mergeCode(-1);
  // With a status that already failed, the identity comes back as zeros, a pair that isAlive takes
  // for dead under a good status.
  const qxslid::tProcessIdentity none = checker.currentIdentity(failed);
  EXPECT_EQ(none.processId, 0);
  EXPECT_EQ(none.startTime, 0u);
}

}  // namespace
