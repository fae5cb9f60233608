// One session shared by many threads: mixed calls, a lock held across two
// sets, and disposal while other threads call. Also runs under TSan.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "qxivi/engine.h"

namespace {

constexpr ViAttr kA = 1300001;
constexpr ViAttr kB = 1300002;
constexpr ViAttr kText = 1300003;

// A one-shot event for sequencing threads without sleeping.
class Event {
 public:
  // The flag changes under the mutex, so a waiter cannot test it, miss the notification and then
  // sleep for good. Notifying after the unlock lets the woken thread take the mutex at once.
  void set() {
    {
      std::lock_guard<std::mutex> hold(_mutex);
      _set = true;
    }
    _changed.notify_all();
  }
  void wait() {
    std::unique_lock<std::mutex> hold(_mutex);
    // The predicate makes the order of set() and wait() irrelevant: an event already set returns
    // immediately, and a spurious wakeup goes back to sleep.
    _changed.wait(hold, [this] { return _set; });
  }

 private:
  std::mutex _mutex;
  std::condition_variable _changed;
  // Guarded by _mutex and not reset by any method, so each round of a test needs a new Event.
  bool _set = false;
};

// Read callback of kA that compares the value handed in with kB. It holds only if writers change
// both attributes under one session lock, or leave them equal as the disposal test does by writing
// 0.
ViStatus readA(ViSession vi, ViSession, ViConstString, ViAttr, ViInt32* value) {
  // Re-enters the engine on the same session from inside a callback.
  ViInt32 b = 0;
  ViStatus status = Ivi_GetAttributeViInt32(vi, "", kB, 0, &b);
  if (status == 0 && b != *value) return IVI_ERROR_INVALID_VALUE;
  return status;
}

class IviConcurrency : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(Ivi_SpecificDriverNew("qxDMM", "Simulate=1", &vi), VI_SUCCESS);
    // A and B both start at 0, so readA finds them equal before the first write.
    ASSERT_EQ(Ivi_AddAttributeViInt32(vi, kA, "A", 0, 0, readA, nullptr, nullptr), VI_SUCCESS);
    ASSERT_EQ(Ivi_AddAttributeViInt32(vi, kB, "B", 0, 0, nullptr, nullptr, nullptr), VI_SUCCESS);
    ASSERT_EQ(Ivi_AddAttributeViString(vi, kText, "TEXT", "", 0, nullptr, nullptr), VI_SUCCESS);
  }
  // The result is ignored because some tests dispose the session themselves, and this second call
  // then reports an invalid handle.
  void TearDown() override { Ivi_Dispose(vi); }

  ViSession vi = 0;
};

TEST_F(IviConcurrency, EightThreadsOfMixedCallsKeepLockedPairsConsistent) {
  constexpr int kThreads = 8;
  constexpr int kCalls = 10000;
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // The thread number is captured by value because the loop variable changes while threads run.
    // The rest is captured by reference, which holds because the threads are joined before those
    // locals go away.
    threads.emplace_back([&, t] {
      for (int i = 0; i < kCalls; ++i) {
        ViInt32 value = 0;
        ViStatus status = VI_SUCCESS;
        switch (i % 5) {
          case 0: {
            // A and B change together under the lock; readA checks they agree.
            ViBoolean held = VI_FALSE;
            // Statuses are combined with a bitwise or: success is 0, so one failing call leaves
            // the result nonzero.
            status |= Ivi_LockSession(vi, &held);
            // The number is unique per thread and step, from 0 up to 7 * 10000 + 9995 = 79995, so
            // values from two different writers cannot agree by chance.
            status |= Ivi_SetAttributeViInt32(vi, "", kB, 0, t * kCalls + i);
            status |= Ivi_SetAttributeViInt32(vi, "", kA, 0, t * kCalls + i);
            status |= Ivi_UnlockSession(vi, &held);
            break;
          }
          case 1:
            status = Ivi_GetAttributeViInt32(vi, "", kA, 0, &value);
            break;
          case 2:
            status = Ivi_SetAttributeViString(vi, "", kText, IVI_VAL_DIRECT_USER_CALL, "thread text");
            break;
          case 3: {
            ViChar text[64];
            // The longest text is 11 characters plus a NUL, so 64 bytes suffice. A text that did
            // not fit would return its needed size and count as a failure.
            status = Ivi_GetAttributeViString(vi, "", kText, 0, sizeof text, text);
            break;
          }
          default:
            // Other threads may set or take the record between these two calls, so only the
            // statuses are checked, not the contents.
            status = Ivi_SetErrorInfo(vi, VI_FALSE, static_cast<ViStatus>(0xBFFA4000), i, "x");
            status |= Ivi_GetErrorInfo(vi, nullptr, nullptr, nullptr);
            break;
        }
        if (status != VI_SUCCESS) failures.fetch_add(1);
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(failures.load(), 0);
}

TEST_F(IviConcurrency, ALockHeldAcrossTwoSetsIsNeverObservedInBetween) {
  for (int round = 0; round < 200; ++round) {
    Event firstSet;
    Event readerStarting;
    // No round writes -1, so a read that delivers nothing cannot pass for a valid value.
    ViInt32 seen = -1;
    std::thread writer([&] {
      ViBoolean held = VI_FALSE;
      EXPECT_EQ(Ivi_LockSession(vi, &held), VI_SUCCESS);
      EXPECT_EQ(Ivi_SetAttributeViInt32(vi, "", kB, 0, 2 * round + 1), VI_SUCCESS);
      firstSet.set();
      // The writer waits here while holding the session lock. The reader must therefore signal
      // before it calls the engine; signalling afterwards would deadlock both threads.
      readerStarting.wait();
      EXPECT_EQ(Ivi_SetAttributeViInt32(vi, "", kB, 0, 2 * round + 2), VI_SUCCESS);
      EXPECT_EQ(Ivi_UnlockSession(vi, &held), VI_SUCCESS);
    });
    std::thread reader([&] {
      firstSet.wait();
      readerStarting.set();
      EXPECT_EQ(Ivi_GetAttributeViInt32(vi, "", kB, 0, &seen), VI_SUCCESS);
    });
    writer.join();
    reader.join();
    // In round 0 the writer stores 1 and then 2 under the lock, so reading 1 would mean the lock
    // let the reader in between.
    EXPECT_EQ(seen, 2 * round + 2);
  }
}

TEST_F(IviConcurrency, DisposeWhileOtherThreadsCallEndsThemWithInvalidSession) {
  constexpr int kThreads = 6;
  std::atomic<int> started{0};
  std::atomic<int> wrongEnd{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&] {
      bool counted = false;
      while (true) {
        ViInt32 value = 0;
        ViStatus status = Ivi_GetAttributeViInt32(vi, "", kA, 0, &value);
        if (status == IVI_ERROR_INVALID_SESSION_HANDLE) break;
        if (status != VI_SUCCESS) wrongEnd.fetch_add(1);
        // Writing 0 keeps kB equal to kA, so readA does not report a mismatch.
        status = Ivi_SetAttributeViInt32(vi, "", kB, 0, 0);
        // Disposal can fall between the two calls, so an invalid handle is accepted here as well;
        // the next pass then ends the loop.
        if (status != VI_SUCCESS && status != IVI_ERROR_INVALID_SESSION_HANDLE) wrongEnd.fetch_add(1);
        if (!counted) {
          // A thread is counted once, after a full pass, so disposal starts only when all six have
          // been calling the engine.
          counted = true;
          started.fetch_add(1);
        }
      }
    });
  }
  while (started.load() < kThreads) std::this_thread::yield();
  EXPECT_EQ(Ivi_Dispose(vi), VI_SUCCESS);
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(wrongEnd.load(), 0);
  EXPECT_EQ(Ivi_Dispose(vi), IVI_ERROR_INVALID_SESSION_HANDLE);
}

TEST_F(IviConcurrency, DisposeByTheLockHolderReleasesEveryWaiter) {
  constexpr int kThreads = 6;
  ASSERT_EQ(Ivi_LockSession(vi, nullptr), VI_SUCCESS);
  std::atomic<int> calling{0};
  std::atomic<int> refused{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&] {
      // Counted before the call, since a blocked thread could not report. A thread may therefore
      // reach the engine only after disposal, which must give the same answer.
      calling.fetch_add(1);
      ViInt32 value = 0;
      // Blocks on the lock, or finds the session gone.
      if (Ivi_GetAttributeViInt32(vi, "", kB, 0, &value) == IVI_ERROR_INVALID_SESSION_HANDLE) refused.fetch_add(1);
    });
  }
  while (calling.load() < kThreads) std::this_thread::yield();
  EXPECT_EQ(Ivi_Dispose(vi), VI_SUCCESS);
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(refused.load(), kThreads);
  // The hold ended with the session, so the answer is an invalid handle and not a lock that is not
  // held.
  EXPECT_EQ(Ivi_UnlockSession(vi, nullptr), IVI_ERROR_INVALID_SESSION_HANDLE);
}

}  // namespace
