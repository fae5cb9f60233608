// Sessions shared between threads: the readers/writer lock, the shared
// pointer and the registry. Threads meet at latches and barriers, never by
// waiting for time; these tests also run under ThreadSanitizer.
#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <latch>
#include <thread>
#include <vector>

#include "atat/translateException/Exception.h"
#include "auxTestSupport.h"
#include "mwivi/session/SessionRegistry.h"
#include "mwivi/session/auxSessions.h"
#include "mwivi/session/synchronization.h"

namespace {

using tSessionPtr = qxhtl::SharedPtr<impexp_auxTemplate::ImportExportSessionBase>;

// The status is declared before the lock because members are built in that order and the lock is
// constructed from it.
class ReadersWriter : public ::testing::Test {
 protected:
  tFixedStatus status = tFixedStatus::make();
  mwivi::tReadersWriterLock lock{status};
};

// All readers must be inside together to pass the barrier.
TEST_F(ReadersWriter, ReadersAreInsideTogether) {
  ASSERT_EQ(status.code, 0);
  constexpr int kReaders = 6;
  // A lock that let readers in one at a time would leave the first waiting here for five others,
  // so the test would hang instead of failing an expectation.
  std::barrier inside(kReaders);
  std::vector<std::thread> readers;
  for (int i = 0; i < kReaders; ++i) {
    readers.emplace_back([&] {
      mwivi::tReaderHold hold(lock);
      inside.arrive_and_wait();
    });
  }
  for (auto& t : readers) t.join();
}

// The main thread holds the lock as reader, enters again, and clears the flag just before its last
// release. A writer let in any earlier would find the flag still set.
TEST_F(ReadersWriter, AWriterWaitsForTheReaderWhoMayEnterAgain) {
  std::atomic<bool> readerInside{false};
  std::atomic<bool> writerSawReader{false};
  std::latch writerStarting(1);
  lock.acquireReader();
  readerInside = true;
  std::thread writer([&] {
    writerStarting.count_down();
    mwivi::tWriterHold hold(lock);
    writerSawReader = readerInside.load();
  });
  // This shows only that the writer's thread runs, not that it already waits on the lock; the test
  // holds in either case.
  writerStarting.wait();
  // Readers are preferred: the holder enters again while the writer waits.
  lock.acquireReader();
  // Gives back the inner hold only; the outer one still has to keep the writer out.
  lock.releaseReader();
  readerInside = false;
  lock.releaseReader();
  writer.join();
  EXPECT_FALSE(writerSawReader.load());
}

TEST(SharedPtrThreads, CopiesOnManyThreadsDestroyTheObjectOnce) {
  int destroyed = 0;
  auto shared = std::make_unique<tSessionPtr>(new qxtest::tCountedSession(1, &destroyed));
  constexpr int kThreads = 8;
  // The extra place is for the main thread, so its reset below runs against the copying threads.
  std::latch start(kThreads + 1);
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    // Each thread's copy is made here, before the thread runs, so the object has an owner
    // whichever side finishes first.
    threads.emplace_back([&, copy = *shared] {
      start.arrive_and_wait();
      for (int n = 0; n < 2000; ++n) {
        tSessionPtr again(copy);
        tSessionPtr moved(std::move(again));
      }
    });
  }
  start.arrive_and_wait();
  shared.reset();
  for (auto& t : threads) t.join();
  EXPECT_EQ(destroyed, 1);
}

// Close while an operation holds the session: lookups fail at once, the
// session lives until the operation drops it.
TEST(RegistryThreads, CloseDuringAnOperation) {
  int destroyed = 0;
  auxRegisterSession(tSessionPtr(new qxtest::tCountedSession(60, &destroyed)));
  std::latch holding(1);
  std::latch closed(1);
  std::atomic<ViSession> seen{0};
  std::thread operation([&] {
    // This local pointer is what keeps the session alive after its removal from the registry.
    tSessionPtr session = auxLookupSession(60);
    holding.count_down();
    closed.wait();
    seen = session->wrapper()->getSession();
  });
  holding.wait();
  auxRemoveSession(60);
  EXPECT_THROW(auxLookupSession(60), qxerr::Exception);
  // The operation is still held at the second latch, so nothing can be changing this plain int
  // while it is read.
  EXPECT_EQ(destroyed, 0);
  closed.count_down();
  operation.join();
  EXPECT_EQ(seen.load(), 60u);
  EXPECT_EQ(destroyed, 1);
}

TEST(RegistryThreads, OfTwoRacingClosesOneSucceeds) {
  int destroyed = 0;
  auxRegisterSession(tSessionPtr(new qxtest::tCountedSession(61, &destroyed)));
  std::barrier start(2);
  std::atomic<int> removed{0};
  std::atomic<int> refused{0};
  // The barrier releases both closers together; the loser must get an exception, not a second
  // destruction.
  auto close = [&] {
    start.arrive_and_wait();
    try {
      auxRemoveSession(61);
      ++removed;
    } catch (const qxerr::Exception&) {
      ++refused;
    }
  };
  std::thread first(close);
  std::thread second(close);
  first.join();
  second.join();
  EXPECT_EQ(removed.load(), 1);
  EXPECT_EQ(refused.load(), 1);
  EXPECT_EQ(destroyed, 1);
}

TEST(RegistryThreads, RegisterLookUpAndRemoveOnManyThreads) {
  constexpr int kThreads = 6;
  constexpr int kRounds = 200;
  std::atomic<int> destroyed{0};
  // Each thread counts in its own slot, which needs no atomic, and adds it to the total at its
  // end.
  std::vector<int> counts(kThreads, 0);
  std::latch start(kThreads);
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back([&, i] {
      start.arrive_and_wait();
      // Threads use different ids, 100 to 105, so they contend for the registry but never for a
      // session.
      const ViSession vi = 100 + static_cast<ViSession>(i);
      for (int n = 0; n < kRounds; ++n) {
        auxRegisterSession(tSessionPtr(new qxtest::tCountedSession(vi, &counts[i])));
        EXPECT_EQ(auxLookupSession(vi)->wrapper()->getSession(), vi);
        auxRemoveSession(vi);
      }
      destroyed += counts[i];
    });
  }
  for (auto& t : threads) t.join();
  // Six threads of 200 rounds make 1200 destructions; a session that outlived its removal would
  // leave the sum short.
  EXPECT_EQ(destroyed.load(), kThreads * kRounds);
}

}  // namespace
