// What a configure and an import cost through the plug-in, on simulated
// PXI-V31A (V31x library) and PXI-V22A (V22A library) sessions:
//
//   qxdmmPAL_ConfigureMeasurement / its three writes (function, range,
//     resolution digits) made one by one with the typed sets; both alternate
//     two configurations, so that every call changes each of the three;
//   a refused configure / the same writes: one refused before it writes
//     anything (an infinite range), one refused at its last write (digits
//     the range lacks, after its function and range changed the session);
//   qxdmmPAL_ImportAttributeConfigurationBuffer of the session's own
//     document / a qxdmmPAL_Read on the test clock, where no read waits.
//
// The goal is a good configure within 3 times its writes one by one; the
// program reports whether it is met. It asserts no timing, but a run that
// measured nothing (a session that did not open, a call that did not succeed
// or fail as expected, a session a refused configure changed, no benchmark
// selected) fails.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "qxdmmPAL.h"
#include "qxivi/codes.h"
#include "qxpalu/testing.h"
#include "ratioReporter.h"
#include "sharedStateDir.h"

namespace {

const qxtest::tSharedStateDirectory& gState = qxtest::sharedStateDirectory();
const bool gShare = setenv("QXDMM_SHARE_DIR", QX_PRODUCT_SHARE_DIR, 1) == 0;

constexpr double kGoal = 3;
constexpr ViInt32 kMaximumTime = 5000;

struct tModel {
  const char* name;
  const char* options;
};

const tModel kModels[] = {
    {"V31A", "Simulate=1,DriverSetup=Model:V31A;BoardType:PXI"},
    {"V22A", "Simulate=1,DriverSetup=Model:V22A;BoardType:PXI"},
};

struct tConfiguration {
  ViInt32 function;
  ViReal64 range;
  ViReal64 digits;
};

// They differ in each setting, so that no write finds its value in place.
const tConfiguration kConfigurations[] = {
    {.function = QXDMM_VAL_DC_VOLTS, .range = 10.0, .digits = 5.5},
    {.function = QXDMM_VAL_2_WIRE_RES, .range = 1000.0, .digits = 6.5},
};
const tConfiguration& kFirst = kConfigurations[0];
const tConfiguration& kSecond = kConfigurations[1];

// A configure refused with `code` at the parameter `position` names (the
// secondary error).
struct tRefusal {
  tConfiguration configuration;
  ViStatus code;
  ViStatus position;
};

// Refused before anything is written: no check takes an infinite range.
const tRefusal kRefusedBeforeWriting{
    .configuration = {.function = kFirst.function, .range = HUGE_VAL, .digits = kFirst.digits},
    .code = IVI_ERROR_INVALID_VALUE,
    .position = IVI_ERROR_PARAMETER3,
};
// Refused at the last write, after the function and range writes changed a
// session that holds the second configuration: no range has 99 digits.
const tRefusal kRefusedAtLastWrite{
    .configuration = {.function = kFirst.function, .range = kFirst.range, .digits = 99.0},
    .code = IVI_ERROR_INVALID_VALUE,
    .position = IVI_ERROR_PARAMETER4,
};

// A simulated session of the model, closed with the scope; 0 when it did not
// open.
class tSession {
 public:
  explicit tSession(const tModel& model) {
    qxpalu_test::resetLibrarySearchPath();
    if (qxdmmPAL_InitWithOptions("Dev1", VI_FALSE, VI_FALSE, model.options, &_vi) != VI_SUCCESS) _vi = 0;
  }
  ~tSession() {
    if (_vi != 0) qxdmmPAL_close(_vi);
  }
  tSession(const tSession&) = delete;
  tSession& operator=(const tSession&) = delete;

  ViSession vi() const { return _vi; }

 private:
  ViSession _vi = 0;
};

// The platform's test clock for a scope: a pause moves its counter on
// instead of waiting, so a simulated read waits for no point in real time.
class tTestClockScope {
 public:
  tTestClockScope() { qxpalu_test::installTestClock(qxpalu_test::tTestClock{}); }
  ~tTestClockScope() { qxpalu_test::removeTestClock(); }
  tTestClockScope(const tTestClockScope&) = delete;
  tTestClockScope& operator=(const tTestClockScope&) = delete;
};

ViStatus configure(ViSession vi, const tConfiguration& c) {
  return qxdmmPAL_ConfigureMeasurement(vi, c.function, c.range, c.digits);
}

// The configure's three writes one by one; the first failure.
ViStatus writeOneByOne(ViSession vi, const tConfiguration& c) {
  ViStatus status = qxdmmPAL_SetAttributeViInt32(vi, "", QXDMM_ATTR_FUNCTION, c.function);
  if (status != VI_SUCCESS) return status;
  status = qxdmmPAL_SetAttributeViReal64(vi, "", QXDMM_ATTR_RANGE, c.range);
  if (status != VI_SUCCESS) return status;
  return qxdmmPAL_SetAttributeViReal64(vi, "", QXDMM_ATTR_RESOLUTION_DIGITS, c.digits);
}

// Whether the session holds the configuration.
bool holds(ViSession vi, const tConfiguration& c) {
  ViInt32 function = 0;
  ViReal64 range = 0;
  ViReal64 digits = 0;
  return qxdmmPAL_GetAttributeViInt32(vi, "", QXDMM_ATTR_FUNCTION, &function) == VI_SUCCESS &&
         qxdmmPAL_GetAttributeViReal64(vi, "", QXDMM_ATTR_RANGE, &range) == VI_SUCCESS &&
         qxdmmPAL_GetAttributeViReal64(vi, "", QXDMM_ATTR_RESOLUTION_DIGITS, &digits) == VI_SUCCESS &&
         function == c.function && range == c.range && digits == c.digits;
}

// A session of the model that holds `configuration`; 0, with the run marked
// as failed, when it did not open or take it.
ViSession prepare(benchmark::State& state, const tSession& session, const tConfiguration& configuration) {
  if (session.vi() == 0) {
    state.SkipWithError("the session did not open");
    return 0;
  }
  if (configure(session.vi(), configuration) != VI_SUCCESS || !holds(session.vi(), configuration)) {
    state.SkipWithError("the session did not take its first configuration");
    return 0;
  }
  return session.vi();
}

// Writes the two configurations in turn with `write`, which must succeed;
// the session must hold the last one written.
template <class tWrite>
void alternatingWrites(benchmark::State& state, const tModel& model, tWrite write) {
  tSession session(model);
  const ViSession vi = prepare(state, session, kSecond);
  if (vi == 0) return;
  size_t next = 0;
  for (auto _ : state) {
    if (write(vi, kConfigurations[next]) != VI_SUCCESS) {
      state.SkipWithError("a write of a configuration failed");
      return;
    }
    next ^= 1;
  }
  if (!holds(vi, kConfigurations[next ^ 1])) state.SkipWithError("the session does not hold what was written");
}

void writesOneByOne(benchmark::State& state, const tModel& model) { alternatingWrites(state, model, writeOneByOne); }

void configures(benchmark::State& state, const tModel& model) { alternatingWrites(state, model, configure); }

// A configure refused over and over, on a session that holds the second
// configuration and must still hold it. The first refusal, made before, must
// be the expected one.
void refusedConfigures(benchmark::State& state, const tModel& model, const tRefusal& refusal) {
  tSession session(model);
  const ViSession vi = prepare(state, session, kSecond);
  if (vi == 0) return;
  ViStatus primary = 0;
  ViStatus secondary = 0;
  if (configure(vi, refusal.configuration) != refusal.code ||
      qxdmmPAL_GetErrorInfo(vi, &primary, &secondary, nullptr) != VI_SUCCESS || primary != refusal.code ||
      secondary != refusal.position) {
    state.SkipWithError("the configure was not refused where expected");
    return;
  }
  for (auto _ : state) {
    if (configure(vi, refusal.configuration) != refusal.code) {
      state.SkipWithError("the configure was not refused as expected");
      return;
    }
  }
  if (!holds(vi, kSecond)) state.SkipWithError("the refused configure changed the session");
}

void configuresRefusedBeforeWriting(benchmark::State& state, const tModel& model) {
  refusedConfigures(state, model, kRefusedBeforeWriting);
}

void configuresRefusedAtLastWrite(benchmark::State& state, const tModel& model) {
  refusedConfigures(state, model, kRefusedAtLastWrite);
}

// The buffer export of the session's configuration, with its NUL; empty when
// it failed.
std::vector<ViChar> exportedDocument(ViSession vi) {
  const ViStatus needed = qxdmmPAL_ExportAttributeConfigurationBuffer(vi, 0, nullptr);
  if (needed <= 0) return {};
  std::vector<ViChar> document(static_cast<size_t>(needed));
  if (qxdmmPAL_ExportAttributeConfigurationBuffer(vi, needed, document.data()) != VI_SUCCESS) return {};
  return document;
}

void imports(benchmark::State& state, const tModel& model) {
  tSession session(model);
  const ViSession vi = prepare(state, session, kFirst);
  if (vi == 0) return;
  const std::vector<ViChar> document = exportedDocument(vi);
  if (document.empty()) {
    state.SkipWithError("the export failed");
    return;
  }
  const auto size = static_cast<ViInt32>(document.size());
  for (auto _ : state) {
    if (qxdmmPAL_ImportAttributeConfigurationBuffer(vi, size, document.data()) != VI_SUCCESS) {
      state.SkipWithError("the import failed");
      return;
    }
  }
  state.counters["document_bytes"] = static_cast<double>(document.size());
  if (!holds(vi, kFirst)) state.SkipWithError("the session does not hold the imported configuration");
}

void reads(benchmark::State& state, const tModel& model) {
  const tTestClockScope clock;
  tSession session(model);
  const ViSession vi = prepare(state, session, kFirst);
  if (vi == 0) return;
  ViReal64 reading = 0;
  for (auto _ : state) {
    if (qxdmmPAL_Read(vi, kMaximumTime, &reading) != VI_SUCCESS) {
      state.SkipWithError("the read failed");
      return;
    }
    benchmark::DoNotOptimize(reading);
  }
}

struct tBenchmark {
  const char* name;
  void (*run)(benchmark::State&, const tModel&);
};

const tBenchmark kBenchmarks[] = {
    {"WritesOneByOne", writesOneByOne},
    {"Configure", configures},
    {"ConfigureRefusedBeforeWriting", configuresRefusedBeforeWriting},
    {"ConfigureRefusedAtLastWrite", configuresRefusedAtLastWrite},
    {"Read", reads},
    {"Import", imports},
};

std::string nameOf(const char* kind, const tModel& model) { return std::string(kind) + "/" + model.name; }

}  // namespace

int main(int argc, char** argv) {
  for (const tModel& model : kModels) {
    for (const tBenchmark& b : kBenchmarks) {
      benchmark::RegisterBenchmark(nameOf(b.name, model).c_str(), b.run, model)->Unit(benchmark::kMicrosecond);
    }
  }
  benchmark::Initialize(&argc, argv);
  qxbench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  for (const tModel& model : kModels) {
    const std::string writes = nameOf("WritesOneByOne", model);
    reporter.printRatio(nameOf("ConfigureRefusedBeforeWriting", model), writes);
    reporter.printRatio(nameOf("ConfigureRefusedAtLastWrite", model), writes);
    reporter.printRatio(nameOf("Import", model), nameOf("Read", model));
    if (reporter.printRatio(nameOf("Configure", model), writes)) {
      const double ratio = reporter.ratio(nameOf("Configure", model), writes);
      std::printf("goal: a %s configure within %.0f times its writes one by one: %s\n", model.name, kGoal,
                  ratio <= kGoal ? "met" : "not met");
    }
  }
  benchmark::Shutdown();
  return reporter.measuredNothing() ? 1 : 0;
}
