// Cost of a read through the plug-in's front end, relative to what it cannot
// avoid: qxdmmPAL_Read on a simulated session whose family driver (the fake)
// answers at once / one lock and unlock of a robust process-shared mutex.
// Also the simulated PXI-V31A read of the V31x library (its generator waits
// a measurement period for each point; no reference).
//
// The goal is a read within 50 mutex pairs; the program reports whether it
// is met. It asserts no timing: a busy machine stretches one short run many
// times over.
#include <benchmark/benchmark.h>
#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "fakeFamily.h"
#include "qxdmmPAL.h"
#include "qxpalu/testing.h"
#include "ratioReporter.h"
#include "sharedStateDir.h"

namespace {

constexpr double kGoal = 50;

const qxtest::tSharedStateDirectory& gState = qxtest::sharedStateDirectory();
const bool gShare = setenv("QXDMM_SHARE_DIR", QX_PRODUCT_SHARE_DIR, 1) == 0;

ViSession openSimulated(const char* options) {
  ViSession vi = 0;
  if (qxdmmPAL_InitWithOptions("Dev1", VI_FALSE, VI_FALSE, options, &vi) != VI_SUCCESS) return 0;
  return vi;
}

void readLoop(benchmark::State& state, ViSession vi) {
  if (vi == 0) {
    state.SkipWithError("the session did not open");
    return;
  }
  ViReal64 reading = 0;
  for (auto _ : state) {
    if (qxdmmPAL_Read(vi, -1, &reading) != VI_SUCCESS) {
      state.SkipWithError("read failed");
      break;
    }
    benchmark::DoNotOptimize(reading);
  }
  qxdmmPAL_close(vi);
}

void BM_ReadOnInstantFake(benchmark::State& state) {
  qxtest::tFakeFamily fake("qxdmm20");
  qxpalu_test::setLibrarySearchPath({qxtest::tFakeFamily::directory()});
  readLoop(state, openSimulated("Simulate=1,DriverSetup=Model:V31A;BoardType:PXI"));
  qxpalu_test::resetLibrarySearchPath();
}
BENCHMARK(BM_ReadOnInstantFake);

void BM_RobustSharedMutexPair(benchmark::State& state) {
  pthread_mutexattr_t attributes;
  pthread_mutexattr_init(&attributes);
  pthread_mutexattr_setpshared(&attributes, PTHREAD_PROCESS_SHARED);
  pthread_mutexattr_setrobust(&attributes, PTHREAD_MUTEX_ROBUST);
  pthread_mutex_t mutex;
  pthread_mutex_init(&mutex, &attributes);
  for (auto _ : state) {
    pthread_mutex_lock(&mutex);
    pthread_mutex_unlock(&mutex);
  }
  pthread_mutex_destroy(&mutex);
  pthread_mutexattr_destroy(&attributes);
}
BENCHMARK(BM_RobustSharedMutexPair);

void BM_ReadOnSimulatedV31A(benchmark::State& state) {
  qxpalu_test::resetLibrarySearchPath();
  ViSession vi = openSimulated("Simulate=1,DriverSetup=Model:V31A;BoardType:PXI");
  if (vi == 0) {
    state.SkipWithError("no V31x library with an entry-point table");
    return;
  }
  readLoop(state, vi);
}
BENCHMARK(BM_ReadOnSimulatedV31A)->Iterations(20);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  qxbench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.printRatio("BM_ReadOnInstantFake", "BM_RobustSharedMutexPair");
  double ratio = reporter.ratio("BM_ReadOnInstantFake", "BM_RobustSharedMutexPair");
  benchmark::Shutdown();
  if (ratio < 0) return 0;
  std::printf("goal: a read within %.0f mutex pairs: %s\n", kGoal, ratio <= kGoal ? "met" : "not met");
  return 0;
}
