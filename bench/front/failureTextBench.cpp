// Cost of a failure's text, relative to the failure alone: a configure with
// a range out of bounds on a simulated PXI-V31A session of the V31x library,
// with and without qxdmmPAL_GetError after it. The text goes through the
// translator manager and the drivers' translator, which stay loaded after
// the first text; the ratio is what a host pays for reading each failure.
// It asserts no timing, but a run that measured nothing (a session that did
// not open, a configure that did not fail, no benchmark selected) fails.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "qxdmmPAL.h"
#include "qxpalu/testing.h"
#include "ratioReporter.h"
#include "sharedStateDir.h"

namespace {

const qxtest::tSharedStateDirectory& gState = qxtest::sharedStateDirectory();
const bool gShare = setenv("QXDMM_SHARE_DIR", QX_PRODUCT_SHARE_DIR, 1) == 0;

constexpr ViReal64 kRangeOutOfBounds = 1e9;

void failedConfigures(benchmark::State& state, bool withText) {
  qxpalu_test::resetLibrarySearchPath();
  ViSession vi = 0;
  if (qxdmmPAL_InitWithOptions("Dev1", VI_FALSE, VI_FALSE, "Simulate=1,DriverSetup=Model:V31A;BoardType:PXI", &vi) !=
      VI_SUCCESS) {
    state.SkipWithError("no V31x library with an entry-point table");
    return;
  }
  ViChar text[1024] = "";
  ViStatus code = 0;
  // The first text loads the translator manager and the translator's library.
  qxdmmPAL_ConfigureMeasurement(vi, QXDMM_VAL_DC_VOLTS, kRangeOutOfBounds, 5.5);
  qxdmmPAL_GetError(vi, &code, sizeof text, text);
  for (auto _ : state) {
    if (qxdmmPAL_ConfigureMeasurement(vi, QXDMM_VAL_DC_VOLTS, kRangeOutOfBounds, 5.5) >= 0) {
      state.SkipWithError("the configure did not fail");
      break;
    }
    if (withText) qxdmmPAL_GetError(vi, &code, sizeof text, text);
    benchmark::DoNotOptimize(text);
  }
  qxdmmPAL_close(vi);
}

void BM_FailedConfigure(benchmark::State& state) { failedConfigures(state, false); }
BENCHMARK(BM_FailedConfigure);

void BM_FailedConfigureWithItsText(benchmark::State& state) { failedConfigures(state, true); }
BENCHMARK(BM_FailedConfigureWithItsText);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  qxbench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.printRatio("BM_FailedConfigureWithItsText", "BM_FailedConfigure");
  benchmark::Shutdown();
  return reporter.measuredNothing() ? 1 : 0;
}
