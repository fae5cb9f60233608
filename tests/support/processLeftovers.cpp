/*
 * Takes text snapshots of process-wide state before each test and compares them afterwards, so
 * that the test which changed something is the one that fails. Probes join one shared list during
 * static initialization. A listener runs them in list order at both ends of a test, and the index
 * in that list pairs each earlier reading with its later one. A global test environment appends
 * the listener when the run sets up.
 */
#include "processLeftovers.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <locale>
#include <utility>
#include <vector>

extern char** environ;

namespace {

struct tWatched {
  const char* what;
  qxtest::tLeftoverProbe probe;
};

// The list is a function-local static, built on first use, so units that register during their own
// static initialization find it ready whatever order they are initialized in.
std::vector<tWatched>& watched() {
  static std::vector<tWatched> list;
  return list;
}

std::string environmentNow() {
  std::vector<std::string> entries;
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) entries.emplace_back(*entry);
  // Sorted so that a mere change of order in environ does not count as a difference.
  std::sort(entries.begin(), entries.end());
  std::string text;
  for (const std::string& entry : entries) text += entry + "\n";
  return text;
}

std::string directoryNow() {
  std::vector<char> path(4096);
  // ERANGE means the buffer is too short, so it doubles: 4096, 8192 and so on. Any other failure,
  // such as a removed directory, becomes the text that is compared.
  while (getcwd(path.data(), path.size()) == nullptr) {
    if (errno != ERANGE) return std::string("none: ") + std::strerror(errno);
    path.resize(path.size() * 2);
  }
  return path.data();
}

std::string localeNow() {
  // A null locale argument only queries; nothing is set.
  const char* process = std::setlocale(LC_ALL, nullptr);
  return std::string("C library: ") + (process != nullptr ? process : "(none)") +
         ", C++ global: " + std::locale().name();
}

std::string limitsNow() {
  const std::pair<int, const char*> limits[] = {
      {RLIMIT_AS, "address space"}, {RLIMIT_DATA, "data"},       {RLIMIT_STACK, "stack"},
      {RLIMIT_NOFILE, "files"},     {RLIMIT_NPROC, "processes"}, {RLIMIT_CORE, "core"},
      {RLIMIT_FSIZE, "file size"},  {RLIMIT_CPU, "processor"},   {RLIMIT_MEMLOCK, "locked memory"},
  };
  std::string text;
  for (const auto& [resource, name] : limits) {
    struct rlimit limit {};
    getrlimit(resource, &limit);
    text += std::string(name) + " " + std::to_string(limit.rlim_cur) + "/" + std::to_string(limit.rlim_max) + "; ";
  }
  return text;
}

std::string signalsNow() {
  std::string text;
  for (int signal = 1; signal < SIGRTMIN; ++signal) {
    struct sigaction action {};
    // A null new action makes this a pure read. Numbers the call refuses are left out of the text.
    if (sigaction(signal, nullptr, &action) != 0) continue;
    // SA_SIGINFO tells which of the two handler fields is the one in use.
    const void* handler = (action.sa_flags & SA_SIGINFO) != 0 ? reinterpret_cast<const void*>(action.sa_sigaction)
                                                              : reinterpret_cast<const void*>(action.sa_handler);
    char entry[64];
    std::snprintf(entry, sizeof entry, "%d:%p/%x ", signal, handler, static_cast<unsigned>(action.sa_flags));
    text += entry;
  }
  sigset_t blocked;
  sigemptyset(&blocked);
  // With a null set the first argument has no effect: the call only reads the calling thread's
  // mask.
  pthread_sigmask(SIG_BLOCK, nullptr, &blocked);
  text += "blocked:";
  for (int signal = 1; signal < SIGRTMIN; ++signal) {
    if (sigismember(&blocked, signal) == 1) text += " " + std::to_string(signal);
  }
  return text;
}

// Read, not set and set back: another thread may be making a file.
std::string fileModeMaskNow() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("Umask:", 0) == 0) return line;
  }
  return "";
}

// The chain goes on only because each registration returns true; a false would leave the probes
// after it unregistered.
[[maybe_unused]] const bool gProcessWatched =
    qxtest::watchForLeftovers("the environment", environmentNow) &&
    qxtest::watchForLeftovers("the current directory", directoryNow) &&
    qxtest::watchForLeftovers("the locale", localeNow) && qxtest::watchForLeftovers("the resource limits", limitsNow) &&
    qxtest::watchForLeftovers("the signal dispositions or mask", signalsNow) &&
    qxtest::watchForLeftovers("the file mode mask", fileModeMaskNow);

// The lines of `from` that `to` lacks, each after `mark`.
std::string linesNotIn(const std::string& from, const std::string& to, const char* mark) {
  std::string text;
  size_t start = 0;
  while (start < from.size()) {
    size_t end = from.find('\n', start);
    if (end == std::string::npos) end = from.size();
    const std::string line = from.substr(start, end - start);
    // The added newlines make only whole lines match: "A=1" is not found in "A=10".
    if (("\n" + to + "\n").find("\n" + line + "\n") == std::string::npos) text += "\n  " + std::string(mark) + line;
    start = end + 1;
  }
  return text;
}

class tLeftoverCheck : public ::testing::EmptyTestEventListener {
 public:
  // A test that runs alone in its process (ctest's way, or a process of its
  // own) leaves nothing for another test.
  void OnTestStart(const ::testing::TestInfo&) override {
    _before.clear();
    const ::testing::UnitTest& unit = *::testing::UnitTest::GetInstance();
    // Returning with _before empty makes OnTestEnd compare nothing.
    if (unit.test_to_run_count() == 1 && GTEST_FLAG_GET(repeat) == 1) return;
    for (const tWatched& entry : watched()) _before.push_back(entry.probe());
  }
  // Runs while the test is still the current one, before the result printer
  // (listeners hear the end of a test in reverse order): a failure added here
  // is the test's.
  void OnTestEnd(const ::testing::TestInfo&) override {
    const std::vector<tWatched>& list = watched();
    // The second bound covers a skipped start and probes registered since the test began, which
    // have no earlier reading.
    for (size_t i = 0; i < list.size() && i < _before.size(); ++i) {
      const std::string after = list[i].probe();
      if (after == _before[i]) continue;
      // Multi-line text is reported by line: X=1 turned into X=2 gives "- X=1" and "+ X=2".
      // Single-line text is shown whole.
      if (_before[i].find('\n') != std::string::npos || after.find('\n') != std::string::npos) {
        ADD_FAILURE() << "the test left " << list[i].what << " changed:" << linesNotIn(_before[i], after, "- ")
                      << linesNotIn(after, _before[i], "+ ");
      } else {
        ADD_FAILURE() << "the test left " << list[i].what << " changed\n  before: " << _before[i]
                      << "\n  after:  " << after;
      }
    }
  }

 private:
  std::vector<std::string> _before;
};

// Appended once the flags are read, after the result printer they choose.
class tLeftoverCheckInstaller : public ::testing::Environment {
 public:
  void SetUp() override {
    // SetUp can run again when the tests are repeated; a second listener would report each change
    // twice.
    if (_installed) return;
    ::testing::UnitTest::GetInstance()->listeners().Append(new tLeftoverCheck);
    _installed = true;
  }

 private:
  bool _installed = false;
};

[[maybe_unused]] ::testing::Environment* const gInstaller =
    ::testing::AddGlobalTestEnvironment(new tLeftoverCheckInstaller);

}  // namespace

namespace qxtest {

// Only the pointer `what` is kept, so the text must outlive the tests, as a string literal does.
bool watchForLeftovers(const char* what, tLeftoverProbe probe) {
  watched().push_back({what, probe});
  return true;
}

}  // namespace qxtest
