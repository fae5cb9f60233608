// Cost of qxdmm20_FetchMultiPoint on a PXI-V31A, measuring DC volts, against
// a memcpy of as many doubles; prints the ratios, no limits.
//
// - FetchMultiPoint_1.8M: a simulated session, 1.8 M points all due at once
//   on the stand-in's test clock.
// - FetchMultiPoint_DMA_1.8M: a session of a device the framework stand-in
//   runs, in DMA transfer: the buffer stream answers with scripted words.
// - SimulatedRead_<points>: Initiate and a fetch of a simulated session at
//   5.5 digits on the real clock; the figure is its CPU time over its wall
//   time (the generator waits for points that are not yet due). The
//   short-run ctest runs only the 100-point read.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "dataRoot.h"
#include "driverCommon/qxdmmAttributes.h"
#include "driverSession.h"
#include "engineSession.h"
#include "qxdmm20/entryPoints.h"
#include "qxmrl/testing.h"
#include "qxmsrl/testing.h"
#include "qxpalu/testing.h"
#include "ratioReporter.h"

namespace {

constexpr ViInt32 kPoints = 1800000;
constexpr ViInt32 kSamples = 18000;
constexpr ViInt32 kTriggers = kPoints / kSamples;
constexpr ViInt32 kTransferDMA = 2;
// Status word of a point measured on the 10 V range, no scan-list entry.
constexpr uint32_t kRange10 = 0xFFFF0004u;

// An initialized PXI-V31A measuring DC volts on the 10 V range, Tc x Sc
// points; a device the stand-in runs takes its words from the buffer stream.
class tFetchSession {
 public:
  tFetchSession(bool simulated, ViInt32 samples, ViInt32 triggers, ViReal64 digits = 5.5)
      : _session(qxtest::kV31xModels[0].productNumber, 0x40, simulated) {
    const ViSession vi = _session.vi();
    if (!_session.ready()) return;
    const auto product = static_cast<uint32_t>(qxtest::kV31xModels[0].productNumber);
    if (!simulated) qxtest::seedLayoutVersion(product, _session.device());
    _ready = qxdmm20_IviInit("Dev", VI_FALSE, VI_FALSE, vi) == VI_SUCCESS &&
             Ivi_SetAttributeViInt32(vi, "", QXDMM_ATTR_FUNCTION, 0, 1) == VI_SUCCESS &&
             Ivi_SetAttributeViReal64(vi, "", QXDMM_ATTR_RANGE, 0, 10.0) == VI_SUCCESS &&
             Ivi_SetAttributeViReal64(vi, "", QXDMM_ATTR_RESOLUTION_DIGITS, 0, digits) == VI_SUCCESS &&
             Ivi_SetAttributeViInt32(vi, "", QXDMM_ATTR_SAMPLE_COUNT, 0, samples) == VI_SUCCESS &&
             Ivi_SetAttributeViInt32(vi, "", QXDMM_ATTR_TRIGGER_COUNT, 0, triggers) == VI_SUCCESS &&
             (simulated ||
              Ivi_SetAttributeViInt32(vi, "", QXDMM_ATTR_DATA_TRANSFER_MODE, 0, kTransferDMA) == VI_SUCCESS) &&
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
  tFetchSession session(true, kSamples, kTriggers);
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

void fetchMultiPointDMA(benchmark::State& state) {
  qxmrl_test::reset();
  qxmsrl_test::resetStreams();
  tFetchSession session(false, kSamples, kTriggers);
  if (!session.ready()) {
    state.SkipWithError("no session");
    return;
  }
  qxpalu_test::tTestClock clock;
  qxpalu_test::installTestClock(clock);
  qxmsrl_test::tStreamReply reply;
  reply.samples.reserve(2 * size_t{kPoints});
  for (ViInt32 i = 0; i < kPoints; ++i) {
    float value = 1.0f + static_cast<float>(i % 1000) * 0.001f;
    uint32_t word = 0;
    std::memcpy(&word, &value, sizeof word);
    reply.samples.push_back(word);
    reply.samples.push_back(kRange10);
  }
  std::vector<ViReal64> values(kPoints);
  for (auto _ : state) {
    state.PauseTiming();
    const ViStatus initiated = qxdmm20_Initiate(session.vi());
    qxmsrl_test::resetStreams();
    qxmsrl_test::scriptStreamRead(reply);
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

// Real time: the fetch's budget is automatic.
void simulatedRead(benchmark::State& state) {
  const auto points = static_cast<ViInt32>(state.range(0));
  tFetchSession session(true, points, 1);
  if (!session.ready()) {
    state.SkipWithError("no session");
    return;
  }
  std::vector<ViReal64> values(static_cast<size_t>(points));
  for (auto _ : state) {
    ViInt32 got = 0;
    const ViStatus initiated = qxdmm20_Initiate(session.vi());
    const ViStatus fetched = qxdmm20_FetchMultiPoint(session.vi(), -1, points, values.data(), &got);
    if (initiated != VI_SUCCESS || fetched != VI_SUCCESS || got != points) {
      state.SkipWithError("read failed");
      break;
    }
    benchmark::DoNotOptimize(values.data());
  }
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
  benchmark::RegisterBenchmark("FetchMultiPoint_DMA_1.8M", fetchMultiPointDMA)->Unit(benchmark::kNanosecond);
  benchmark::RegisterBenchmark("SimulatedRead", simulatedRead)
      ->Arg(100)
      ->Arg(10000)
      ->Iterations(1)
      ->Unit(benchmark::kMillisecond);
  benchmark::Initialize(&argc, argv);
  qxbench::RatioReporter reporter(benchmark::ConsoleReporter::OO_Tabular);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.printRatio("FetchMultiPoint_1.8M", "memcpy_1.8M_doubles");
  reporter.printRatio("FetchMultiPoint_DMA_1.8M", "memcpy_1.8M_doubles");
  for (const char* read : {"SimulatedRead/100/iterations:1", "SimulatedRead/10000/iterations:1"}) {
    const double cpu = reporter.cpuTime(read);
    const double wall = reporter.time(read);
    if (cpu >= 0 && wall > 0) std::printf("ratio %s CPU time / wall time = %.3f\n", read, cpu / wall);
  }
  const double fetch = reporter.time("FetchMultiPoint_1.8M");
  if (fetch > 0) std::printf("FetchMultiPoint_1.8M: %.2f ns/sample\n", fetch / kPoints);
  benchmark::Shutdown();
  return 0;
}
