// Sessions opened, read and closed by several threads at once.
#include <atomic>
#include <thread>
#include <vector>

#include "frontFixture.h"

namespace fronttest {
namespace {

using FrontThreads = FrontTest;

TEST_F(FrontThreads, FourThreadsOpenReadAndCloseInLoops) {
  constexpr int kThreads = 4;
  constexpr int kRounds = 15;
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&failures, t] {
      const char* setup = t % 2 == 0 ? "Simulate=1,DriverSetup=Model:V31A" : "Simulate=1,DriverSetup=Model:V22A";
      for (int round = 0; round < kRounds; ++round) {
        ViSession vi = 0;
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
  EXPECT_EQ(_fake20.calls(10) + _fake25.calls(10), static_cast<uint32_t>(kThreads * kRounds));
  EXPECT_EQ(_fake20.calls(12) + _fake25.calls(12), static_cast<uint32_t>(kThreads * kRounds));
}

}  // namespace
}  // namespace fronttest
