// Cost of recording an error with its translator block and three items,
// relative to formatting the same text with snprintf.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "qxerr/Status.h"
#include "qxerr/translatorBlock.h"
#include "ratioReporter.h"

namespace {

// Shared by both benchmarks, so the location part of the two texts is the same.
const tApalSourceLocation kWhere = {"MutexCrossProcess", 57, "qxdmmPAL", "qxapalerr_resourceNotFound"};

// The status is made inside the loop, so each iteration records into a fresh one, and its
// construction and destruction count in the time. The error is set before the writer is opened on
// that status, and the writer, declared later, is destroyed first.
void BM_SetErrorWithTranslatorBlock(benchmark::State& state) {
  for (auto _ : state) {
    qxerr::Status status;
    status.setError(-52006, kWhere, nullptr);
    tElaborationWriter writer = initElaborationWithTranslator("mxlator_qxDMM", status);
    writer.addUsageElaboration("kSidlInvalidFileHandle");
    addUsageItem(writer, "kUsageTypeFilePath", "/var/local/quorvex/qx-dmm/lock/qxdmmPALSessionInformationMutex");
    // The braces fix the argument's type as int32_t, the value_type that the snprintf text spells
    // out.
    addUsageItem(writer, "kSidlUsageTypeErrno", int32_t{2});
    benchmark::DoNotOptimize(status.detail);
  }
}
BENCHMARK(BM_SetErrorWithTranslatorBlock);

// The buffer is reused across iterations, so this side measures formatting alone. The text comes
// to under 600 characters and fits the 1024 without truncation.
void BM_SnprintfSameText(benchmark::State& state) {
  char text[1024];
  for (auto _ : state) {
    std::snprintf(text, sizeof text,
                  "{\"error_constant\":\"%s\",\"file\":\"%s\",\"line\":%u,\"component\":\"%s\",\"translator\":\"%s\","
                  "\"translator_info\":{\"is_debug\":\"0\",\"version\":1,\"ordered_data\":[{\"type\":\"elaboration\","
                  "\"usage\":\"%s\"},{\"type\":\"usage\",\"usage\":\"%s\",\"value\":\"%s\",\"value_type\":\"string\"},"
                  "{\"type\":\"usage\",\"usage\":\"%s\",\"value\":%d,\"value_type\":\"int32_t\"}]}}",
                  kWhere.errorConstant, kWhere.file, kWhere.line, kWhere.component, "mxlator_qxDMM",
                  "kSidlInvalidFileHandle", "kUsageTypeFilePath",
                  "/var/local/quorvex/qx-dmm/lock/qxdmmPALSessionInformationMutex", "kSidlUsageTypeErrno", 2);
    benchmark::DoNotOptimize(text);
  }
}
BENCHMARK(BM_SnprintfSameText);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  qxbench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // A ratio above 1 means that recording the error costs more than formatting its text.
  reporter.printRatio("BM_SetErrorWithTranslatorBlock", "BM_SnprintfSameText");
  benchmark::Shutdown();
  return 0;
}
