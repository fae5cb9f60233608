// The French dynamic description of a status with one attribute id by the
// Lua translator, with its state reused as a session reuses it, against
// snprintf of the identical text. The first call (state, libraries,
// preloads, set-up and one description) is reported against the same
// reference. Fails only when the translator's text differs from the
// reference's; the ratios are printed, never asserted.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "qxerr/Status.h"
#include "qxxlator/session.h"
#include "qxxlatorlua/embeddedScripts.h"
#include "qxxlatorlua/luaXlator.h"
#include "ratioReporter.h"

namespace {

constexpr int32_t kFrench = 1;

constexpr char kStatusJson[] =
    R"({"translator":"mxlator_qxDMM","translator_info":{"is_debug":"0","version":1,"ordered_data":[)"
    R"({"type":"usage","usage":"kUsageTypeAttributeId","value":1150001}]},"component":"qxdmmPAL","line":12})";

tXlatorInterface* create() {
  qxerr::Status status;
  return createLuaXlator(kLuaXlatorName, kLuaXlatorSettings, v22aPreloads(), &status);
}

char* describe(tXlatorInterface* translator) {
  qxerr::Status status;
  return translator->getDynamicDesc(translator, kStatusJson, kFrench, "json1", qxxlator::xlatorRealloc, nullptr,
                                    &status);
}

// The same answer as the translator writes it.
int formatSameText(char* text, size_t size) {
  return std::snprintf(text, size,
                       "{\"debug\":[{\"value\":\"%s\",\"type\":\"%s\",\"key\":\"%s\"},"
                       "{\"value\":\"%d\",\"type\":\"%s\",\"key\":\"%s\"},"
                       "{\"value\":\"{\\\"translator\\\":\\\"%s\\\"}\",\"type\":\"%s\",\"key\":\"%s\"}],"
                       "\"dynamic\":[{\"value\":\"0x%08X\",\"type\":\"%s\",\"key\":\"%s\"}]}",
                       "qxdmmPAL", "usage", "Component", 12, "usage", "Line", "mxlator_qxDMM", "usage",
                       "rest_of_input_json", 1150001u, "usage", "ID d'attribut");
}

void BM_DynamicDescription(benchmark::State& state) {
  tXlatorInterface* translator = create();
  for (auto _ : state) {
    char* text = describe(translator);
    benchmark::DoNotOptimize(text);
    qxxlator::xlatorRealloc(text, 0, nullptr, nullptr);
  }
  translator->destroy(translator);
}
BENCHMARK(BM_DynamicDescription);

void BM_FirstCall(benchmark::State& state) {
  for (auto _ : state) {
    tXlatorInterface* translator = create();
    char* text = describe(translator);
    benchmark::DoNotOptimize(text);
    qxxlator::xlatorRealloc(text, 0, nullptr, nullptr);
    translator->destroy(translator);
  }
}
BENCHMARK(BM_FirstCall);

void BM_SnprintfSameText(benchmark::State& state) {
  char text[512];
  for (auto _ : state) {
    formatSameText(text, sizeof text);
    benchmark::DoNotOptimize(text);
  }
}
BENCHMARK(BM_SnprintfSameText);

// The reference must produce what the translator produces.
bool sameText() {
  tXlatorInterface* translator = create();
  if (translator == nullptr) return false;
  char* text = describe(translator);
  char reference[512];
  formatSameText(reference, sizeof reference);
  bool same = text != nullptr && std::strcmp(text, reference) == 0;
  if (!same) std::printf("translator: %s\nreference:  %s\n", text != nullptr ? text : "(null)", reference);
  qxxlator::xlatorRealloc(text, 0, nullptr, nullptr);
  translator->destroy(translator);
  return same;
}

}  // namespace

int main(int argc, char** argv) {
  if (!sameText()) return 1;
  benchmark::Initialize(&argc, argv);
  qxbench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.printRatio("BM_DynamicDescription", "BM_SnprintfSameText");
  reporter.printRatio("BM_FirstCall", "BM_SnprintfSameText");
  benchmark::Shutdown();
  return 0;
}
