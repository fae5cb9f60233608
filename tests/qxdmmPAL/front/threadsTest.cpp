// Sessions opened, read and closed by several threads at once.
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "frontFixture.h"

namespace fronttest {
namespace {

using FrontThreads = FrontTest;

// Each thread works on sessions of its own, so this exercises the state that sessions share, such
// as the handing out and closing of handles.
TEST_F(FrontThreads, FourThreadsOpenReadAndCloseInLoops) {
  constexpr int kThreads = 4;
  constexpr int kRounds = 15;
  // The threads only count their failures, and the total is checked once after all of them have
  // been joined.
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // t is captured by value because the loop changes it while the threads run. failures is
    // captured by reference and outlives them, as they are joined before it goes out of scope.
    threads.emplace_back([&failures, t] {
      const char* setup = t % 2 == 0 ? "Simulate=1,DriverSetup=Model:V31A" : "Simulate=1,DriverSetup=Model:V22A";
      for (int round = 0; round < kRounds; ++round) {
        ViSession vi = 0;
        // A refused open leaves no session to use or close, so the round counts one failure and
        // ends.
        if (qxdmmPAL_InitWithOptions("Dev1", VI_FALSE, VI_FALSE, setup, &vi) != VI_SUCCESS) {
          ++failures;
          continue;
        }
        ViReal64 reading = 0;
        ViReal64 values[4];
        ViInt32 points = 0;
        if (qxdmmPAL_ConfigureMeasurement(vi, 1, 10.0, 5.5) != VI_SUCCESS) ++failures;
        if (qxdmmPAL_Read(vi, 1000, &reading) != VI_SUCCESS) ++failures;
        if (qxdmmPAL_ReadMultiPoint(vi, 1000, 4, values, &points) != VI_SUCCESS) ++failures;
        if (qxdmmPAL_close(vi) != VI_SUCCESS) ++failures;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(failures.load(), 0);
  // 4 threads times 15 rounds make 60 sessions, and each must reach slot 10 once and slot 12 once.
  // The calls are summed over both fakes because the threads open two different models.
  EXPECT_EQ(_fake20.calls(10) + _fake25.calls(10), static_cast<uint32_t>(kThreads * kRounds));
  EXPECT_EQ(_fake20.calls(12) + _fake25.calls(12), static_cast<uint32_t>(kThreads * kRounds));
}

// A failure on a session is the session's, whichever thread asks for it;
// a failure without a session (a refused open) is its thread's alone, and
// another thread asking for its own finds none.
TEST_F(FrontThreads, ASessionsErrorIsSharedAndAThreadsErrorIsItsOwn) {
  // The statuses start at -1, so a description that was never filled in cannot pass for success or
  // for no error.
  struct tDescribed {
    ViStatus result = -1;
    ViStatus code = -1;
    std::string text;
  };
  auto describe = [](ViSession vi) {
    tDescribed d;
    // Starts as "#" so that an empty text has to come from the export.
    char text[2048] = "#";
    d.result = qxdmmPAL_GetError(vi, &d.code, sizeof text, text);
    d.text = text;
    return d;
  };
  ViSession vi = openSimulated("Model:V31A");
  ASSERT_NE(vi, 0u);
  tDescribed failingThreadsOwn;
  std::thread failing([&] {
    ViReal64 reading = 0;
    EXPECT_EQ(qxdmmPAL_Read(vi, -2, &reading), kInvalidValue);
    // Asks with session 0, the thread's own error, right after its failed read. It must be 0,
    // because the failure belongs to the session, where the main thread finds it below.
    failingThreadsOwn = describe(0);
  });
  failing.join();
  EXPECT_EQ(failingThreadsOwn.code, 0);
  const tDescribed session = describe(vi);
  EXPECT_EQ(session.code, kInvalidValue);
  EXPECT_NE(session.text.find("Maximum Time"), std::string::npos) << session.text;
  EXPECT_EQ(qxdmmPAL_close(vi), VI_SUCCESS);

  tDescribed opener;
  tDescribed other;
  std::thread opening([&] {
    ViSession refused = 0;
    EXPECT_EQ(qxdmmPAL_InitWithOptions("Dev1", VI_FALSE, VI_FALSE, "Simulate=1,DriverSetup=Colour:red", &refused),
              kBadOption);
    // The second thread asks before the opener does, while the opener's error is still unread. Its
    // empty answer therefore cannot be explained by the error having been taken already.
    std::thread asking([&] { other = describe(0); });
    asking.join();
    opener = describe(0);
  });
  opening.join();
  EXPECT_EQ(opener.code, kBadOption);
  EXPECT_NE(opener.text.find("Colour"), std::string::npos) << opener.text;
  EXPECT_EQ(other.result, VI_SUCCESS);
  EXPECT_EQ(other.code, 0);
  EXPECT_EQ(other.text, "");
}

}  // namespace
}  // namespace fronttest
