/*
 * Takes a thread controller through start, join, restart, refused starts and destruction while its
 * thread still runs. Most tests hand it a gate, a runnable that notes its thread's name and
 * policy, announces its arrival and then blocks until released, so that the controller can be
 * examined while the thread is known to be alive. The usual order is start, wait for entry, check,
 * release, join. Waits on the gate are bounded, so a broken controller gives a failed check rather
 * than a hang there.
 */
#include <gtest/gtest.h>
#include <pthread.h>
#include <sched.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <string>

#include "allocationSweep.h"
#include "qxrt/codes.h"
#include "qxrt/tThreadController.h"

namespace {

using namespace std::chrono_literals;

// Records what its thread saw, then waits until released.
class tGate final : public tThreadRunnable {
 public:
  void run() override {
    char name[32] = "";
    pthread_getname_np(pthread_self(), name, sizeof name);
    int policy = -1;
    sched_param parameter{};
    pthread_getschedparam(pthread_self(), &policy, &parameter);
    pthread_attr_t attributes;
    int detachState = -1;
    if (pthread_getattr_np(pthread_self(), &attributes) == 0) {
      pthread_attr_getdetachstate(&attributes, &detachState);
      pthread_attr_destroy(&attributes);
    }
    // Everything the test thread reads later is written under this lock, because the accessors may
    // be called while the thread is still running.
    std::unique_lock<std::mutex> lock(_mutex);
    ++_runs;
    _name = name;
    _policy = policy;
    _entered.notify_all();
    // Waiting gives up the mutex, so the accessors and release() work meanwhile. Since the
    // predicate is tested first, a gate opened before the thread arrives does not block it. After
    // 10 s the thread goes on regardless.
    _released.wait_for(lock, 10s, [this] { return _open; });
    // Looked at again after the release: the controller may be gone by now.
    if (pthread_getattr_np(pthread_self(), &attributes) == 0) {
      pthread_attr_getdetachstate(&attributes, &detachState);
      pthread_attr_destroy(&attributes);
    }
    _detachStateAtEnd = detachState;
    _finished = true;
    _done.notify_all();
  }

  // Waits for a number of runs, not for a flag, so that after a restart waitEntered(2) is not
  // satisfied by the first run. A timeout returns false.
  bool waitEntered(int runs) {
    std::unique_lock<std::mutex> lock(_mutex);
    return _entered.wait_for(lock, 10s, [&] { return _runs >= runs; });
  }
  void release() {
    std::lock_guard<std::mutex> lock(_mutex);
    _open = true;
    _released.notify_all();
  }
  // Takes the place of a join for a detached thread, which nobody can join.
  bool waitFinished() {
    std::unique_lock<std::mutex> lock(_mutex);
    return _done.wait_for(lock, 10s, [this] { return _finished; });
  }
  // Call it between a join and the next start, when no thread uses the gate. The run count is kept
  // and goes on growing.
  void rearm() {
    std::lock_guard<std::mutex> lock(_mutex);
    _open = false;
    _finished = false;
  }

  int runs() {
    std::lock_guard<std::mutex> lock(_mutex);
    return _runs;
  }
  std::string name() {
    std::lock_guard<std::mutex> lock(_mutex);
    return _name;
  }
  int policy() {
    std::lock_guard<std::mutex> lock(_mutex);
    return _policy;
  }
  int detachStateAtEnd() {
    std::lock_guard<std::mutex> lock(_mutex);
    return _detachStateAtEnd;
  }

 private:
  // Guards the plain fields below and serves all three conditions.
  std::mutex _mutex;
  std::condition_variable _entered;
  std::condition_variable _released;
  std::condition_variable _done;
  int _runs = 0;
  bool _open = false;
  bool _finished = false;
  std::string _name;
  int _policy = -1;
  int _detachStateAtEnd = -1;
};

TEST(ThreadController, RunningThreadRefusesASecondStartAndRestartsAfterJoin) {
  tGate gate;
  tThreadController controller;
  tFixedStatus status = tFixedStatus::make();
  controller.start(&gate, 0, "worker", status);
  ASSERT_EQ(status.code, 0);
  EXPECT_TRUE(controller.running());
  EXPECT_TRUE(controller.started());
  ASSERT_TRUE(gate.waitEntered(1));

  tFixedStatus again = tFixedStatus::make();
  controller.start(&gate, 0, "worker", again);
  // The controller itself refuses here, as the file name shows, and the thread already running is
  // not disturbed.
  EXPECT_EQ(again.code, qxrt::kThreadRunning);
  EXPECT_STREQ(again.component, "qxdmmPAL");
  EXPECT_STREQ(again.file, "tThreadController");
  EXPECT_TRUE(controller.running());

  gate.release();
  controller.join();
  EXPECT_FALSE(controller.running());
  // started() stays true after the join, while running() turns false; a controller whose only
  // start was refused reports false for both.
  EXPECT_TRUE(controller.started());
  EXPECT_EQ(gate.runs(), 1);
  EXPECT_EQ(gate.name(), "worker");
  EXPECT_EQ(gate.policy(), SCHED_OTHER);
  controller.join();  // nothing left to join

  // The gate is still open from the first release, so without this the second run would pass
  // straight through.
  gate.rearm();
  tFixedStatus third = tFixedStatus::make();
  controller.start(&gate, 0, "worker", third);
  EXPECT_EQ(third.code, 0);
  ASSERT_TRUE(gate.waitEntered(2));
  gate.release();
  controller.join();
  EXPECT_EQ(gate.runs(), 2);
}

TEST(ThreadController, KernelNameIsTheComponentOrTheGivenNameCut) {
  struct tCase {
    const char* name;  // null: startNamed
    const char* expected;
  };
  // Linux keeps at most 15 characters of a thread name plus the terminator, and pthread_setname_np
  // rejects longer ones instead of cutting them. The second name must therefore arrive as its
  // first 15 characters.
  const tCase cases[] = {
      {nullptr, "qxdmmPAL"},
      {"a-name-longer-than-fifteen", "a-name-longer-t"},
  };
  for (const auto& c : cases) {
    tGate gate;
    // Opened in advance, so the thread records its name and ends without waiting.
    gate.release();
    tThreadController controller;
    tFixedStatus status = tFixedStatus::make();
    if (c.name == nullptr) {
      controller.startNamed(&gate, status);
    } else {
      controller.start(&gate, 0, c.name, status);
    }
    ASSERT_EQ(status.code, 0);
    controller.join();
    EXPECT_EQ(gate.name(), c.expected);
  }
}

TEST(ThreadController, HeldErrorStartsNothing) {
  tGate gate;
  tThreadController controller;
  tFixedStatus status = tFixedStatus::make();
  // Any code already in the status blocks the start, and it must come back unchanged.
  status.setCode(-3, "x", "y", 1);
  controller.startNamed(&gate, status);
  EXPECT_EQ(status.code, -3);
  EXPECT_FALSE(controller.running());
  EXPECT_FALSE(controller.started());
  EXPECT_EQ(gate.runs(), 0);
}

TEST(ThreadController, RefusedStartsLeaveBothFlagsFalse) {
  struct tCase {
    const char* what;
    bool withRunnable;
    int32_t priority;
    int32_t code;
    const char* file;
  };
  // The two refusals differ in origin: the negative priority is reported as a system fault from
  // "thread", the missing runnable as an invalid parameter by the controller.
  const tCase cases[] = {
      {"negative priority", true, -1, qxrt::kOsFault, "thread"},
      {"no runnable", false, 0, qxrt::kInvalidParameter, "tThreadController"},
  };
  for (const auto& c : cases) {
    tGate gate;
    tThreadController controller;
    tFixedStatus status = tFixedStatus::make();
    controller.start(c.withRunnable ? &gate : nullptr, c.priority, "worker", status);
    EXPECT_EQ(status.code, c.code) << c.what;
    EXPECT_STREQ(status.file, c.file) << c.what;
    EXPECT_FALSE(controller.running()) << c.what;
    EXPECT_FALSE(controller.started()) << c.what;
  }
}

// The start block comes from the platform allocator: refused, no thread
// starts and both flags stay false; granted, the thread frees it as it begins.
TEST(ThreadController, ARefusedStartBlockStartsNoThread) {
  struct tCounter final : tThreadRunnable {
    std::atomic<int> runs{0};
    void run() override { ++runs; }
  };
  const qxtest::tSweepResult result = qxtest::sweepAllocationFailures(
      [](qxtest::tFailPoint& fail) {
        tCounter counter;
        tThreadController controller;
        tFixedStatus status = tFixedStatus::make();
        fail.arm();
        controller.start(&counter, 0, "worker", status);
        fail.disarm();
        if (status.code == 0) {
          // The counter lives in this lambda's frame, so the thread must have ended before the
          // frame goes.
          controller.join();
          EXPECT_EQ(counter.runs, 1);
        } else {
          EXPECT_STREQ(status.file, "thread");
          EXPECT_FALSE(controller.running());
          EXPECT_FALSE(controller.started());
          EXPECT_EQ(counter.runs, 0);
        }
        return status.code;
      },
      {qxrt::kOsFault});
  // Exactly one run fails, because the start block is the one platform allocation whose refusal
  // can stop a start.
  EXPECT_EQ(result.failedRuns, 1u);
}

// A controller destroyed while its thread runs must neither block nor leave a
// joinable thread behind: the thread runs on, detached.
TEST(ThreadController, DestroyedWhileRunningDetachesTheThread) {
  tGate gate;
  auto* controller = new tThreadController();
  ASSERT_NE(controller, nullptr);
  tFixedStatus status = tFixedStatus::make();
  controller->startNamed(&gate, status);
  ASSERT_EQ(status.code, 0);
  ASSERT_TRUE(gate.waitEntered(1));
  // Deleting on another thread turns a blocking destructor into a failed check after 5 s. The
  // gate's own 10 s limit is longer, so it cannot let such a destructor through in time. Releasing
  // the gate before get() lets the deletion finish in either case.
  auto destroyed = std::async(std::launch::async, [controller] { delete controller; });
  EXPECT_EQ(destroyed.wait_for(5s), std::future_status::ready) << "the destructor waited for the thread";
  gate.release();
  destroyed.get();
  ASSERT_TRUE(gate.waitFinished());
  // This state was read after the release, when the controller had already been given up.
  EXPECT_EQ(gate.detachStateAtEnd(), PTHREAD_CREATE_DETACHED);
}

}  // namespace
