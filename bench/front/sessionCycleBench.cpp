// A long-running host's session cycle: open a simulated session through the
// plug-in, configure DC volts, read once, close, over and over, on the family
// libraries the build made. Prints the resident memory each cycle leaves
// behind, and the slowest call and the mean cycle of the first cycles against
// those of the last ones (growth shows as ratios above 1). Asserts no timing:
// a busy machine stretches single calls many times over.
//
//   bench_front_session_cycle --benchmark_filter=/4000/      a long run
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "qxdmmPAL.h"
#include "qxpalu/testing.h"
#include "ratioReporter.h"
#include "sharedStateDir.h"

namespace {

const qxtest::tSharedStateDirectory& gState = qxtest::sharedStateDirectory();
const bool gShare = setenv("QXDMM_SHARE_DIR", QX_PRODUCT_SHARE_DIR, 1) == 0;

constexpr ViInt32 kDcVolts = 1;

struct tModel {
  const char* name;
  const char* options;
};

const tModel kModels[] = {
    {"V31A", "Simulate=1,DriverSetup=Model:V31A;BoardType:PXI"},
    {"V31C", "Simulate=1,DriverSetup=Model:V31C;BoardType:PXI"},
    {"V22A", "Simulate=1,DriverSetup=Model:V22A;BoardType:PXI"},
};

// Resident bytes of the process now.
double residentBytes() {
  long pages = 0;
  long resident = 0;
  FILE* statm = std::fopen("/proc/self/statm", "r");
  if (statm == nullptr) return 0;
  if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
  std::fclose(statm);
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE));
}

// Times one call in seconds into `slowest`; false when it failed.
template <class tCall>
bool timed(double& slowest, tCall call) {
  const auto start = std::chrono::steady_clock::now();
  const ViStatus status = call();
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  slowest = std::max(slowest, took.count());
  return status >= VI_SUCCESS;
}

struct tCycle {
  double slowest = 0;  // seconds, the slowest of its calls
  double total = 0;    // seconds, the whole cycle
};

// One cycle; the slowest call -1 when a call failed.
tCycle cycle(const tModel& model) {
  const auto start = std::chrono::steady_clock::now();
  tCycle result;
  double& slowest = result.slowest;
  ViSession vi = 0;
  if (!timed(slowest, [&] { return qxdmmPAL_InitWithOptions("Dev1", VI_FALSE, VI_FALSE, model.options, &vi); })) {
    return tCycle{-1, 0};
  }
  ViReal64 reading = 0;
  const bool measured = timed(slowest, [&] { return qxdmmPAL_ConfigureMeasurement(vi, kDcVolts, 10.0, 5.5); }) &&
                        timed(slowest, [&] { return qxdmmPAL_Read(vi, 5000, &reading); });
  benchmark::DoNotOptimize(reading);
  const bool closed = timed(slowest, [&] { return qxdmmPAL_close(vi); });
  if (!measured || !closed) slowest = -1;
  result.total = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return result;
}

// The slowest call and the mean cycle of a run of cycles.
struct tWindow {
  double slowest = 0;
  double mean = 0;
};

tWindow windowOf(std::vector<tCycle>::const_iterator begin, std::vector<tCycle>::const_iterator end) {
  tWindow w;
  for (auto c = begin; c != end; ++c) {
    w.slowest = std::max(w.slowest, c->slowest);
    w.mean += c->total;
  }
  w.mean /= static_cast<double>(end - begin);
  return w;
}

double ratio(double late, double early) { return early > 0 ? late / early : 0; }

// `cycles` cycles on the model. The first and the last tenth of the cycles
// (at least one) are compared; the memory per cycle is measured from the end
// of the first tenth, when the process has made what it makes once.
void sessionCycles(benchmark::State& state, const tModel& model, size_t cycles) {
  qxpalu_test::resetLibrarySearchPath();
  const auto window = static_cast<long>(std::max<size_t>(1, cycles / 10));
  std::vector<tCycle> run;
  run.reserve(cycles);
  double residentAfterWindow = 0;
  for (auto _ : state) {
    run.clear();
    for (size_t i = 0; i < cycles; ++i) {
      run.push_back(cycle(model));
      if (run.back().slowest < 0) {
        state.SkipWithError("a call of the cycle failed");
        return;
      }
      if (run.size() == static_cast<size_t>(window)) residentAfterWindow = residentBytes();
    }
  }
  const double residentAtEnd = residentBytes();
  const tWindow first = windowOf(run.begin(), run.begin() + window);
  const tWindow last = windowOf(run.end() - window, run.end());
  const size_t measured = cycles - static_cast<size_t>(window);
  const double perCycle = measured == 0 ? 0 : (residentAtEnd - residentAfterWindow) / static_cast<double>(measured);
  state.counters["KiB_per_cycle"] = perCycle / 1024;
  state.counters["slowest_ratio"] = ratio(last.slowest, first.slowest);
  state.counters["mean_ratio"] = ratio(last.mean, first.mean);
  std::printf("%s: %zu cycles, resident %.1f MiB at the end, %.2f KiB per cycle; first %ld cycles: slowest call "
              "%.2f ms, mean cycle %.2f ms; last %ld: %.2f ms, %.2f ms; ratios last / first %.2f, %.2f\n",
              model.name, cycles, residentAtEnd / (1024 * 1024), perCycle / 1024, window, first.slowest * 1e3,
              first.mean * 1e3, window, last.slowest * 1e3, last.mean * 1e3, ratio(last.slowest, first.slowest),
              ratio(last.mean, first.mean));
}

}  // namespace

int main(int argc, char** argv) {
  for (const tModel& model : kModels) {
    for (size_t cycles : {size_t{20}, size_t{4000}}) {
      const std::string name = std::string("SessionCycle/") + model.name + "/" + std::to_string(cycles);
      benchmark::RegisterBenchmark(name.c_str(), sessionCycles, model, cycles)
          ->Iterations(1)
          ->Unit(benchmark::kMillisecond);
    }
  }
  benchmark::Initialize(&argc, argv);
  // The short run fails when a cycle does.
  qxbench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return reporter.measuredNothing() ? 1 : 0;
}
