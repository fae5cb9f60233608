#pragma once
// Forked children for multi-process tests. Every wait is bounded: a child
// that does not finish in time is killed and the wait reports it, so a hang
// fails the test instead of stalling the run. Children synchronise with
// their parent through pipes, never through sleeps.

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>

namespace qxtest {

// Generous bounds: long enough for a loaded machine, short enough for CI.
inline constexpr int kChildTimeoutMs = 30000;
inline constexpr int kSignalTimeoutMs = 15000;

// Polls `holds` until it is true or the time has passed; true when it held.
template <class Condition>
bool pollUntil(Condition holds, int timeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!holds()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    sched_yield();
  }
  return true;
}

class tChild {
 public:
  enum class tExit {
    kImmediate,  // _exit: the child runs no exit handlers
    kNormal,     // exit: exit handlers and static destructors run
  };

  explicit tChild(const std::function<int()>& body, tExit how = tExit::kImmediate) {
    std::fflush(nullptr);
    const pid_t parent = getpid();
    _pid = fork();
    if (_pid == 0) {
      // A child never outlives a parent that a watchdog ended: stopped or
      // blocked, it would keep the test's output open and stall the run.
      // (Children are made by the thread that runs the test.)
      prctl(PR_SET_PDEATHSIG, SIGKILL);
      if (getppid() != parent) _exit(127);
      const int code = body();
      std::fflush(nullptr);
      if (how == tExit::kNormal) std::exit(code);
      _exit(code);
    }
    if (_pid > 0) _pidfd = static_cast<int>(syscall(SYS_pidfd_open, _pid, 0));
  }
  ~tChild() {
    if (_pid > 0 && !_reaped) {
      ::kill(_pid, SIGKILL);
      waitpid(_pid, &_status, 0);
    }
    if (_pidfd >= 0) close(_pidfd);
  }
  tChild(const tChild&) = delete;
  tChild& operator=(const tChild&) = delete;

  pid_t pid() const { return _pid; }
  bool started() const { return _pid > 0 && _pidfd >= 0; }

  // True when the child ended within the time; one still running is then killed.
  bool wait(int timeoutMs = kChildTimeoutMs) {
    if (_reaped) return true;
    if (!started()) return false;
    pollfd ready{_pidfd, POLLIN, 0};
    int result;
    while ((result = poll(&ready, 1, timeoutMs)) < 0 && errno == EINTR) {
    }
    if (result == 0) {
      ::kill(_pid, SIGKILL);
      waitpid(_pid, &_status, 0);
      _reaped = true;
      _timedOut = true;
      return false;
    }
    waitpid(_pid, &_status, 0);
    _reaped = true;
    return true;
  }
  void kill(int signal) const { ::kill(_pid, signal); }
  // Stops the child and returns once every thread of it has stopped (false
  // when that did not happen in time). kill() returns before a stop takes
  // effect, and "/proc/<pid>/stat" tells only the main thread's state; the
  // kernel reports a stop to the parent once the last thread has stopped.
  bool stop(int timeoutMs = kSignalTimeoutMs) const {
    if (!started() || _reaped || ::kill(_pid, SIGSTOP) != 0) return false;
    return pollUntil(
        [this] {
          siginfo_t info{};
          return waitid(P_PID, static_cast<id_t>(_pid), &info, WSTOPPED | WNOHANG) == 0 && info.si_pid == _pid;
        },
        timeoutMs);
  }

  // Readable once the child has ended, for poll.
  int endedDescriptor() const { return _pidfd; }
  // Reaps the child when it has ended; never waits.
  bool reapIfEnded() {
    if (_reaped) return true;
    pollfd ready{_pidfd, POLLIN, 0};
    if (poll(&ready, 1, 0) != 1) return false;
    waitpid(_pid, &_status, 0);
    _reaped = true;
    return true;
  }

  bool timedOut() const { return _timedOut; }
  // The exit code; -1 when the child did not exit normally.
  int exitCode() const { return _reaped && WIFEXITED(_status) ? WEXITSTATUS(_status) : -1; }
  // The signal that ended the child; 0 when none did.
  int signal() const { return _reaped && WIFSIGNALED(_status) ? WTERMSIG(_status) : 0; }
  // Waits, then tells whether the child exited with 0.
  bool succeeded(int timeoutMs = kChildTimeoutMs) { return wait(timeoutMs) && exitCode() == 0; }

 private:
  pid_t _pid = -1;
  int _pidfd = -1;
  int _status = 0;
  bool _reaped = false;
  bool _timedOut = false;
};

// A one-way byte channel; reads are bounded.
class tPipe {
 public:
  tPipe() {
    if (pipe2(_ends, O_CLOEXEC) != 0) _ends[0] = _ends[1] = -1;
  }
  ~tPipe() {
    closeRead();
    closeWrite();
  }
  tPipe(const tPipe&) = delete;
  tPipe& operator=(const tPipe&) = delete;

  bool send(const void* data, size_t size) {
    const auto* bytes = static_cast<const char*>(data);
    while (size > 0) {
      const ssize_t n = write(_ends[1], bytes, size);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      bytes += n;
      size -= static_cast<size_t>(n);
    }
    return true;
  }
  bool send(char c = '.') { return send(&c, 1); }
  template <class T>
  bool sendValue(const T& value) {
    return send(&value, sizeof value);
  }

  // False on time-out or end of file.
  bool receive(void* data, size_t size, int timeoutMs = kSignalTimeoutMs) {
    auto* bytes = static_cast<char*>(data);
    while (size > 0) {
      pollfd ready{_ends[0], POLLIN, 0};
      int result;
      while ((result = poll(&ready, 1, timeoutMs)) < 0 && errno == EINTR) {
      }
      if (result <= 0) return false;
      const ssize_t n = read(_ends[0], bytes, size);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      bytes += n;
      size -= static_cast<size_t>(n);
    }
    return true;
  }
  bool receive(int timeoutMs = kSignalTimeoutMs) {
    char c;
    return receive(&c, 1, timeoutMs);
  }
  template <class T>
  bool receiveValue(T& value, int timeoutMs = kSignalTimeoutMs) {
    return receive(&value, sizeof value, timeoutMs);
  }

  int readEnd() const { return _ends[0]; }
  int writeEnd() const { return _ends[1]; }

  void closeRead() {
    if (_ends[0] >= 0) close(_ends[0]);
    _ends[0] = -1;
  }
  void closeWrite() {
    if (_ends[1] >= 0) close(_ends[1]);
    _ends[1] = -1;
  }

 private:
  int _ends[2];
};

// Ends the process with SIGALRM when a blocking step of the calling test
// takes longer than `seconds`; the test run then reports a failure.
class tWatchdog {
 public:
  explicit tWatchdog(unsigned seconds = 30) : _previous(alarm(seconds)) {}
  ~tWatchdog() { alarm(_previous); }
  tWatchdog(const tWatchdog&) = delete;
  tWatchdog& operator=(const tWatchdog&) = delete;

 private:
  unsigned _previous;
};

}  // namespace qxtest
