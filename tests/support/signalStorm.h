#pragma once
// A host's signal timer, for a scope: a POSIX timer signals the calling
// thread every `interval`, with a handler installed without SA_RESTART, so
// each signal interrupts what the thread waits in. The thread's timer slack
// is `slack` meanwhile: a sleep restarted with the time left grows by it at
// every signal, one that runs to a deadline ends at most one slack late. The
// storm ends by itself after `longest`, so a wait it keeps from ending still
// ends and the test sees how long it took.

#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

namespace qxtest {

class tSignalStorm {
 public:
  tSignalStorm(std::chrono::microseconds interval, std::chrono::microseconds slack, std::chrono::milliseconds longest)
      : _savedSlack(prctl(PR_GET_TIMERSLACK, 0, 0, 0, 0)), _before(handledCount().load()) {
    struct sigaction action {};
    action.sa_handler = [](int) { handledCount().fetch_add(1, std::memory_order_relaxed); };
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;
    sigaction(signalNumber(), &action, &_savedAction);
    prctl(PR_SET_TIMERSLACK, static_cast<unsigned long>(std::chrono::nanoseconds(slack).count()), 0, 0, 0);
    sigevent event{};
    event.sigev_notify = SIGEV_THREAD_ID;
    event.sigev_signo = signalNumber();
    event._sigev_un._tid = static_cast<pid_t>(syscall(SYS_gettid));
    _armed = timer_create(CLOCK_MONOTONIC, &event, &_timer) == 0;
    if (!_armed) return;
    const long nanoseconds = static_cast<long>(std::chrono::nanoseconds(interval).count());
    itimerspec every{};
    every.it_interval = timespec{nanoseconds / 1000000000L, nanoseconds % 1000000000L};
    every.it_value = every.it_interval;
    timer_settime(_timer, 0, &every, nullptr);
    _stopper = std::thread([this, longest] {
      std::unique_lock<std::mutex> lock(_mutex);
      _ended.wait_for(lock, longest, [this] { return _ending; });
      const itimerspec none{};
      timer_settime(_timer, 0, &none, nullptr);
    });
  }

  ~tSignalStorm() {
    if (_armed) {
      {
        std::lock_guard<std::mutex> lock(_mutex);
        _ending = true;
      }
      _ended.notify_one();
      _stopper.join();
      // A signal still pending for this thread arrives as this call returns,
      // while the handler is in place.
      timer_delete(_timer);
    }
    prctl(PR_SET_TIMERSLACK, static_cast<unsigned long>(_savedSlack), 0, 0, 0);
    sigaction(signalNumber(), &_savedAction, nullptr);
  }

  tSignalStorm(const tSignalStorm&) = delete;
  tSignalStorm& operator=(const tSignalStorm&) = delete;

  bool armed() const { return _armed; }
  // Signals handled since the storm began.
  uint64_t handled() const { return handledCount().load() - _before; }

 private:
  static int signalNumber() { return SIGRTMIN + 4; }
  static std::atomic<uint64_t>& handledCount() {
    static std::atomic<uint64_t> count{0};
    return count;
  }

  int _savedSlack;
  uint64_t _before;
  struct sigaction _savedAction {};
  timer_t _timer{};
  bool _armed = false;
  std::mutex _mutex;
  std::condition_variable _ended;
  bool _ending = false;
  std::thread _stopper;
};

}  // namespace qxtest
