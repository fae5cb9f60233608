// Cost of qxdmm20_FetchMultiPoint on a simulated PXI-V31A: 1.8 M points,
// all due at once on the stand-in's test clock, fetched through the driver
// table's entry point, against a memcpy of as many doubles. Prints the ratio
// and the fetch's nanoseconds per sample; no limits.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "driverCommon/qxdmmAttributes.h"
#include "driverSession.h"
#include "qxdmm20/entryPoints.h"
#include "qxpalu/testing.h"
#include "ratioReporter.h"

namespace {

constexpr ViInt32 kPoints = 1800000;
constexpr ViInt32 kSamples = 18000;
constexpr ViInt32 kTriggers = kPoints / kSamples;

// An initialized PXI-V31A measuring DC volts, Tc x Sc = 1.8 M points.
class tFetchSession {
 public:
  tFetchSession() : _session(qxtest::kV31xModels[0].productNumber) {
    const ViSession vi = _session.vi();
    _ready = _session.ready() && qxdmm20_IviInit("Dev", VI_FALSE, VI_FALSE, vi) == VI_SUCCESS &&
             Ivi_SetAttributeViInt32(vi, "", QXDMM_ATTR_FUNCTION, 0, 1) == VI_SUCCESS &&
             Ivi_SetAttributeViReal64(vi, "", QXDMM_ATTR_RANGE, 0, 10.0) == VI_SUCCESS &&
             Ivi_SetAttributeViInt32(vi, "", QXDMM_ATTR_SAMPLE_COUNT, 0, kSamples) == VI_SUCCESS &&
             Ivi_SetAttributeViInt32(vi, "", QXDMM_ATTR_TRIGGER_COUNT, 0, kTriggers) == VI_SUCCESS &&
             qxdmm20_GetMeasurementPeriod(vi, &_period) == VI_SUCCESS;
  }
  ~tFetchSession() {
    if (_ready) qxdmm20_IviClose(_session.vi());
  }
  ViSession vi() const { return _session.vi(); }
  bool ready() const { return _ready; }
  double period() const { return _period; }

 private:
  qxtest::tDriverSession _session;
  double _period = 0.0;
  bool _ready = false;
};

void fetchMultiPoint(benchmark::State& state) {
  tFetchSession session;
  if (!session.ready()) {
    state.SkipWithError("no session");
    return;
  }
  // One clock reading covers every point twice over, so all are due at the
  // first read.
  qxpalu_test::tTestClock clock;
  clock.stepNanoseconds = static_cast<uint64_t>(2.0 * kPoints * session.period() * 1e9) + 1;
  qxpalu_test::installTestClock(clock);
  std::vector<ViReal64> values(kPoints);
  for (auto _ : state) {
    state.PauseTiming();
    const ViStatus initiated = qxdmm20_Initiate(session.vi());
    state.ResumeTiming();
    ViInt32 points = 0;
    const ViStatus fetched = qxdmm20_FetchMultiPoint(session.vi(), 10000, kPoints, values.data(), &points);
    if (initiated != VI_SUCCESS || fetched != VI_SUCCESS || points != kPoints) {
      state.SkipWithError("fetch failed");
      break;
    }
    benchmark::DoNotOptimize(values.data());
  }
  qxpalu_test::removeTestClock();
}

void copyDoubles(benchmark::State& state) {
  std::vector<double> from(kPoints, 1.5);
  std::vector<double> to(kPoints);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), kPoints * sizeof(double));
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::RegisterBenchmark("memcpy_1.8M_doubles", copyDoubles)->Unit(benchmark::kNanosecond);
  benchmark::RegisterBenchmark("FetchMultiPoint_1.8M", fetchMultiPoint)->Unit(benchmark::kNanosecond);
  benchmark::Initialize(&argc, argv);
  qxbench::RatioReporter reporter(benchmark::ConsoleReporter::OO_Tabular);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.printRatio("FetchMultiPoint_1.8M", "memcpy_1.8M_doubles");
  const double fetch = reporter.time("FetchMultiPoint_1.8M");
  if (fetch > 0) std::printf("FetchMultiPoint_1.8M: %.2f ns/sample\n", fetch / kPoints);
  benchmark::Shutdown();
  return 0;
}
