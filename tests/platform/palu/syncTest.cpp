/*
 * Exercises the platform's three kinds of synchronisation: a counting object whose signals add up,
 * an atomic word, and iSync, which syncOpen makes either a lock or a named event according to its
 * parameters. A status travels through the iSync calls: wait does nothing once it holds an error,
 * while release still runs. Failures are injected before the call they are meant for. Counters run
 * on across tests and are compared as differences, whereas the recordings of opens and waits are
 * cleared before each named event test.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "qxpalu/sync.h"
#include "qxpalu/testing.h"

namespace {

// Both signals must be kept: if the second merged with the first, the second wait would never
// return.
TEST(SyncObject, KeepsSignalsGivenBeforeTheWait) {
  tSyncObject* object = syncOpen(nullptr);
  ASSERT_NE(object, nullptr);
  syncSignal(object);
  syncSignal(object);
  syncWait(object);
  syncWait(object);
  syncClose(object);
}

TEST(SyncObject, EachSignalReleasesOneWaiter) {
  tSyncObject* object = syncOpen(nullptr);
  ASSERT_NE(object, nullptr);
  std::atomic<int> released{0};
  std::vector<std::thread> waiters;
  for (int i = 0; i < 4; ++i) {
    waiters.emplace_back([&] {
      syncWait(object);
      released.fetch_add(1);
    });
  }
  // Signals once and then spins until the released count reaches i, so a signal that woke nobody
  // would hang the test here. The count is checked again after the joins.
  for (int i = 1; i <= 4; ++i) {
    syncSignal(object);
    while (released.load() < i) std::this_thread::yield();
  }
  for (std::thread& t : waiters) t.join();
  EXPECT_EQ(released.load(), 4);
  syncClose(object);
}

TEST(SyncObject, OpenReportsMemoryFullAndCloseAcceptsNull) {
  int32_t status = 0;
  qxpalu_test::failAllocation(1);
  tSyncObject* object = syncOpen(&status);
  qxpalu_test::disarm();
  EXPECT_EQ(object, nullptr);
  EXPECT_EQ(status, -52000);
  // The cast picks the overload, since syncClose takes an iSync pointer too and a bare nullptr
  // would be ambiguous.
  syncClose(static_cast<tSyncObject*>(nullptr));
}

TEST(SyncAtomicU32, CountsAndSwaps) {
  tSyncAtomicU32 word(5);
  EXPECT_EQ(word.increment(), 6u);
  EXPECT_EQ(word.decrement(), 5u);
  // The word holds 5 and not 4, so the swap is refused and 5 must stay.
  EXPECT_FALSE(word.compareAndSwap(4, 9));
  EXPECT_EQ(word.get(), 5u);
  EXPECT_TRUE(word.compareAndSwap(5, 9));
  EXPECT_EQ(word.get(), 9u);
  tSyncAtomicU32 zero;
  // The default value is 0, and counting down from it wraps to the largest 32-bit number.
  EXPECT_EQ(zero.decrement(), 0xFFFFFFFFu);
}

}  // namespace

namespace {

constexpr iSync::tParam kLockParam{iSync::kLock, 0, 0, nullptr, nullptr};

TEST(SyncLock, WaitTakesAndReleaseGivesBack) {
  int32_t status = 0;
  iSync* lock = syncOpen(kLockParam, &status);
  ASSERT_NE(lock, nullptr);
  lock->wait(iSync::kWaitForever, status);
  EXPECT_EQ(status, 0);
  // Taken: a bounded wait times out and takes nothing.
  lock->wait(10, status);
  EXPECT_EQ(status, kSyncTimedOut);
  // The timeout is an error left in the status; it is cleared so that the next check shows what
  // release itself reports.
  status = 0;
  lock->release(status);
  EXPECT_EQ(status, 0);
  // The lock is already free, so a second release has nothing to give back and says so.
  lock->release(status);
  EXPECT_EQ(status, kSyncNotHeld);
  syncClose(lock);
  syncClose(static_cast<iSync*>(nullptr));
}

TEST(SyncLock, WaitDoesNothingOnAnErrorStatusReleaseRunsOnAny) {
  int32_t status = 0;
  iSync* lock = syncOpen(kLockParam, &status);
  ASSERT_NE(lock, nullptr);
  // This wait must leave the lock free. Had it taken the lock, the wait of 0 below would time out
  // instead of succeeding.
  status = -7;
  lock->wait(iSync::kWaitForever, status);
  status = 0;
  lock->wait(0, status);  // free, so it is taken at once
  EXPECT_EQ(status, 0);
  status = -7;
  // Cleanup code often runs with an error already set, so release gives the lock back all the same
  // and leaves -7 as it is.
  lock->release(status);
  EXPECT_EQ(status, -7);
  status = 0;
  lock->wait(0, status);
  EXPECT_EQ(status, 0) << "the release under an error gave the lock back";
  lock->release(status);
  syncClose(lock);
}

TEST(SyncLock, ExcludesOtherThreads) {
  int32_t status = 0;
  iSync* lock = syncOpen(kLockParam, &status);
  ASSERT_NE(lock, nullptr);
  // A plain int on purpose: nothing but the lock keeps the four threads' 1000 increments apart,
  // and one lost update makes the sum fall short of 4000.
  int counter = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 1000; ++i) {
        int32_t s = 0;
        lock->wait(iSync::kWaitForever, s);
        ++counter;
        lock->release(s);
      }
    });
  }
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(counter, 4000);
  syncClose(lock);
}

TEST(SyncLock, OpenRefusesOtherParametersAndReportsInjectedAndMemoryFailures) {
  struct tCase {
    iSync::tParam param;
    int32_t expected;
  };
  char name[] = "named";
  // Each row differs from the accepted lock parameters in one field: the kind, the mode, the flags
  // or the name.
  const tCase cases[] = {
      {{0, 0, 0, nullptr, nullptr}, kSyncInvalidParameter},
      {{iSync::kLock, 1, 0, nullptr, nullptr}, kSyncInvalidParameter},
      {{iSync::kLock, 0, 2, nullptr, nullptr}, kSyncInvalidParameter},
      {{iSync::kLock, 0, 0, name, nullptr}, kSyncInvalidParameter},
  };
  for (const tCase& c : cases) {
    int32_t status = 0;
    EXPECT_EQ(syncOpen(c.param, &status), nullptr);
    EXPECT_EQ(status, c.expected);
  }
  // Starts from a warning, which does not stop the open and is replaced by the injected error.
  int32_t status = 5;
  qxpalu_test::failSyncOpen(-1234);
  EXPECT_EQ(syncOpen(kLockParam, &status), nullptr);
  EXPECT_EQ(status, -1234);
  status = 0;
  qxpalu_test::failAllocation(1);
  EXPECT_EQ(syncOpen(kLockParam, &status), nullptr);
  qxpalu_test::disarm();
  EXPECT_EQ(status, -52000);
}

TEST(SyncLock, InjectedWaitFailureTakesNothingAndIsCounted) {
  int32_t status = 0;
  iSync* lock = syncOpen(kLockParam, &status);
  ASSERT_NE(lock, nullptr);
  const qxpalu_test::tSyncCounters before = qxpalu_test::syncCounters();
  // One wait uses the injection up. The wait of 0 that follows succeeds, which shows that the
  // failed one did not take the lock; both are counted, hence 2 waits against 1 release.
  qxpalu_test::failSyncWait(-4321);
  lock->wait(iSync::kWaitForever, status);
  EXPECT_EQ(status, -4321);
  status = 0;
  lock->wait(0, status);
  EXPECT_EQ(status, 0);
  lock->release(status);
  syncClose(lock);
  const qxpalu_test::tSyncCounters after = qxpalu_test::syncCounters();
  EXPECT_EQ(after.waits - before.waits, 2u);
  EXPECT_EQ(after.releases - before.releases, 1u);
  EXPECT_EQ(after.closes - before.closes, 1u);
}

}  // namespace

namespace {

// The kind is the same as for a lock; the mode and the flags make it a request for a named event.
constexpr iSync::tParam kLoaderEvent{iSync::kLock, iSync::kModeOpenNamedEvent, iSync::kFlagsOpenNamedEvent,
                                     iSync::kDeviceLoaderEventName, nullptr};

// Clears the recordings first, so that a test can count from zero, and makes the named events
// visible again afterwards.
class NamedEvent : public ::testing::Test {
 protected:
  void SetUp() override { qxpalu_test::clearSyncRecords(); }
  void TearDown() override { qxpalu_test::hideNamedEvents(false); }
};

TEST_F(NamedEvent, TheDeviceLoaderEventIsSignalledForGoodAndEveryCallIsRecorded) {
  int32_t status = 0;
  iSync* event = syncOpen(kLoaderEvent, &status);
  ASSERT_NE(event, nullptr);
  event->wait(60000, status);
  event->wait(5, status);
  EXPECT_EQ(status, 0) << "a wait never takes the signal away";
  syncClose(event);

  const std::vector<qxpalu_test::tSyncOpen> opens = qxpalu_test::syncOpens();
  ASSERT_EQ(opens.size(), 1u);
  EXPECT_EQ(opens[0].kind, 1u);
  EXPECT_EQ(opens[0].mode, 3u);
  EXPECT_EQ(opens[0].flags, 13u);
  EXPECT_EQ(opens[0].name, "Device Loader Init Complete Event Name");
  EXPECT_FALSE(opens[0].hasAttributes);
  EXPECT_TRUE(opens[0].opened);
  const std::vector<qxpalu_test::tSyncWait> waits = qxpalu_test::syncWaits();
  ASSERT_EQ(waits.size(), 2u);
  EXPECT_EQ(waits[0].timeout, 60000u);
  EXPECT_EQ(waits[1].timeout, 5u);
  // Opens and waits draw their sequence numbers from one series, so records from the two lists can
  // be put in order.
  EXPECT_LT(opens[0].sequence, waits[0].sequence);
}

TEST_F(NamedEvent, AMissingEventOpensAsNullAndLeavesTheStatusAlone) {
  char otherName[] = "Some Other Event";
  iSync::tParam other = kLoaderEvent;
  other.name = otherName;
  // The other name is missing in both passes, the loader's event just in the second. The status
  // keeps its 7 throughout, so a caller learns of a missing event from the null pointer alone.
  for (bool hidden : {false, true}) {
    qxpalu_test::hideNamedEvents(hidden);
    int32_t status = 7;
    EXPECT_EQ(syncOpen(other, &status), nullptr);
    EXPECT_EQ(status, 7);
    iSync* loader = syncOpen(kLoaderEvent, &status);
    EXPECT_EQ(loader != nullptr, !hidden);
    EXPECT_EQ(status, 7);
    syncClose(loader);
  }
  // The last open recorded is that of the hidden loader event: a failed open is recorded too.
  EXPECT_FALSE(qxpalu_test::syncOpens().back().opened);
}

TEST_F(NamedEvent, InjectedOpenAndWaitFailuresReachTheStatus) {
  int32_t status = 0;
  qxpalu_test::failSyncOpen(-1234);
  EXPECT_EQ(syncOpen(kLoaderEvent, &status), nullptr);
  EXPECT_EQ(status, -1234);
  status = 0;
  iSync* event = syncOpen(kLoaderEvent, &status);
  ASSERT_NE(event, nullptr);
  qxpalu_test::failSyncWait(kSyncTimedOut);
  event->wait(60000, status);
  EXPECT_EQ(status, kSyncTimedOut);
  status = 0;
  event->wait(60000, status);
  EXPECT_EQ(status, 0);
  syncClose(event);
  // Parameters of neither kind are refused.
  iSync::tParam wrongFlags = kLoaderEvent;
  // One less than the flags a named event needs, which fits neither an event nor a lock.
  wrongFlags.flags = 12;
  EXPECT_EQ(syncOpen(wrongFlags, &status), nullptr);
  EXPECT_EQ(status, kSyncInvalidParameter);
}

}  // namespace

namespace {

// A host records nothing: opens and waits work and are counted, and the
// recordings stay as they were until recording is on again.
TEST_F(NamedEvent, WithRecordingOffOpensAndWaitsAreCountedButNotRecorded) {
  // The fixture has just cleared the recordings, so the empty lists further down show that nothing
  // was added, while the counters still see two opens and two waits.
  qxpalu_test::setRecording(false);
  const qxpalu_test::tSyncCounters before = qxpalu_test::syncCounters();
  int32_t status = 0;
  iSync* event = syncOpen(kLoaderEvent, &status);
  ASSERT_NE(event, nullptr);
  event->wait(5, status);
  syncClose(event);
  iSync* lock = syncOpen(kLockParam, &status);
  ASSERT_NE(lock, nullptr);
  lock->wait(0, status);
  lock->release(status);
  syncClose(lock);
  EXPECT_EQ(status, 0);
  const qxpalu_test::tSyncCounters after = qxpalu_test::syncCounters();
  EXPECT_EQ(after.opens - before.opens, 2u);
  EXPECT_EQ(after.waits - before.waits, 2u);
  EXPECT_TRUE(qxpalu_test::syncOpens().empty());
  EXPECT_TRUE(qxpalu_test::syncWaits().empty());

  // Recording is a setting of the process that TearDown does not restore, so it is switched on
  // again here, for the later tests as well.
  qxpalu_test::setRecording(true);
  event = syncOpen(kLoaderEvent, &status);
  event->wait(7, status);
  syncClose(event);
  EXPECT_EQ(qxpalu_test::syncOpens().size(), 1u);
  ASSERT_EQ(qxpalu_test::syncWaits().size(), 1u);
  // The timeout 7 belongs to the wait made after the switch; the earlier wait of 5 has left no
  // trace.
  EXPECT_EQ(qxpalu_test::syncWaits()[0].timeout, 7u);
}

}  // namespace
