#pragma once
// An operation given a FIFO that nobody writes must not wait for a writer.
// One that has not returned after kSignalTimeoutMs is taken to wait in its
// open and is let go: the FIFO is opened for writing and closed again, so the
// operation's open returns and its read finds the end of the file. A wait then
// fails the test instead of stalling the run.

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "childProcess.h"

namespace qxtest {

// True when `operation` returned without being let go.
inline bool returnsWithoutAWriter(const std::string& fifo, const std::function<void()>& operation) {
  std::mutex lock;
  std::condition_variable ended;
  bool done = false;
  bool letGo = false;
  std::thread watchdog([&] {
    std::unique_lock<std::mutex> held(lock);
    if (ended.wait_for(held, std::chrono::milliseconds(kSignalTimeoutMs), [&] { return done; })) return;
    letGo = true;
    // Until it returns: an operation may open the FIFO more than once.
    while (!done) {
      const int writer = open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      if (writer >= 0) close(writer);
      ended.wait_for(held, std::chrono::milliseconds(10), [&] { return done; });
    }
  });
  operation();
  {
    std::lock_guard<std::mutex> guard(lock);
    done = true;
  }
  ended.notify_all();
  watchdog.join();
  return !letGo;
}

}  // namespace qxtest
