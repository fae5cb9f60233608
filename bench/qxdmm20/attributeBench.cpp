// Cost of the V31x driver's attribute callbacks: a RANGE set (range table,
// check, coerce and write callbacks, dirty flags) and a TRIGGER_SOURCE get
// (read callback) on a simulated PXI-V31A, each against the IVI stand-in's
// set and get of an attribute without callbacks in the same session. Prints
// two ratios; no limits.
#include <benchmark/benchmark.h>

#include "driverCommon/qxdmmAttributes.h"
#include "driverSession.h"
#include "qxdmm20/entryPoints.h"
#include "ratioReporter.h"

namespace {

constexpr ViAttr kPlainReal = 1159990;
constexpr ViAttr kPlainInt = 1159991;

// An initialized PXI-V31A session with two plain attributes beside the
// driver's.
class tBenchSession {
 public:
  tBenchSession() : _session(qxtest::kV31xModels[0].productNumber) {
    _ready = _session.ready() && qxdmm20_IviInit("Dev", VI_FALSE, VI_FALSE, _session.vi()) == VI_SUCCESS &&
             Ivi_AddAttributeViReal64(_session.vi(), kPlainReal, "PLAIN_REAL", 0.0, 0, nullptr, nullptr, nullptr,
                                      0) == VI_SUCCESS &&
             Ivi_AddAttributeViInt32(_session.vi(), kPlainInt, "PLAIN_INT", 1, 0, nullptr, nullptr, nullptr) ==
                 VI_SUCCESS;
  }
  ~tBenchSession() {
    if (_ready) qxdmm20_IviClose(_session.vi());
  }
  ViSession vi() const { return _session.vi(); }
  bool ready() const { return _ready; }

 private:
  qxtest::tDriverSession _session;
  bool _ready = false;
};

// DC volts ranges of the model, the automatic marker among them.
constexpr ViReal64 kRanges[] = {0.05, 5.0, 150.0, -1.0};

// Sets of `id` through the ranges in turn.
void setLoop(benchmark::State& state, ViAttr id) {
  tBenchSession session;
  if (!session.ready()) state.SkipWithError("no session");
  size_t i = 0;
  for (auto _ : state) {
    if (Ivi_SetAttributeViReal64(session.vi(), "", id, 0, kRanges[i]) != VI_SUCCESS) {
      state.SkipWithError("set failed");
      break;
    }
    i = (i + 1) % std::size(kRanges);
  }
}

void getLoop(benchmark::State& state, ViAttr id) {
  tBenchSession session;
  if (!session.ready()) state.SkipWithError("no session");
  ViInt32 value = 0;
  for (auto _ : state) {
    if (Ivi_GetAttributeViInt32(session.vi(), "", id, 0, &value) != VI_SUCCESS) {
      state.SkipWithError("get failed");
      break;
    }
    benchmark::DoNotOptimize(value);
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::RegisterBenchmark("plain_set", setLoop, kPlainReal);
  benchmark::RegisterBenchmark("RANGE_set", setLoop, QXDMM_ATTR_RANGE);
  benchmark::RegisterBenchmark("plain_get", getLoop, kPlainInt);
  benchmark::RegisterBenchmark("TRIGGER_SOURCE_get", getLoop, QXDMM_ATTR_TRIGGER_SOURCE);
  benchmark::Initialize(&argc, argv);
  qxbench::RatioReporter reporter(benchmark::ConsoleReporter::OO_Tabular);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.printRatio("RANGE_set", "plain_set");
  reporter.printRatio("TRIGGER_SOURCE_get", "plain_get");
  benchmark::Shutdown();
  return 0;
}
