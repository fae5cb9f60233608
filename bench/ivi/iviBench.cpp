// Cost of a typed attribute get and set against a plain hash lookup, as the
// baseline for the drivers' per-call budgets. Prints two ratios; no limits.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <unordered_map>

#include "qxivi/engine.h"
#include "ratioReporter.h"

namespace {

// Times a get and a set of one ranged attribute through the engine, and a find in an unordered_map
// with as many entries as the session has attributes. The callbacks do next to nothing, so the
// times are those of the engine's own work. Each engine benchmark opens its session before its
// loop and disposes of it after, and main divides both times by that of the find.
constexpr int kEntries = 130;
constexpr ViAttr kFirstId = 1150000;
constexpr ViAttr kRange = kFirstId;

// A value from the first to the second number of a row is coerced to the third: 5.0 lies in 1.0 to
// 10.0 and becomes 10.0. The negative rows match a single value each.
IviRangeTableEntry kRows[] = {
    {-1.0, -1.0, -1.0, "", 12},  {-2.0, -2.0, -2.0, "", 13},   {-3.0, -3.0, -3.0, "", 14},
    {0.0, 0.1, 0.1, "", 2},      {0.1, 1.0, 1.0, "", 3},       {1.0, 10.0, 10.0, "", 4},
    {10.0, 100.0, 100.0, "", 5}, {100.0, 300.0, 300.0, "", 6}, IVI_RANGE_TABLE_LAST_ENTRY,
};
IviRangeTable kTable = {IVI_VAL_COERCED, VI_TRUE, VI_TRUE, kRows};

ViStatus readRange(ViSession, ViSession, ViConstString, ViAttr, ViReal64* value) {
  benchmark::DoNotOptimize(*value);
  return VI_SUCCESS;
}

ViStatus writeRange(ViSession, ViSession, ViConstString, ViAttr, ViReal64 value) {
  benchmark::DoNotOptimize(value);
  return VI_SUCCESS;
}

// A session holding 130 attributes, like the map of the reference.
ViSession openSession() {
  ViSession vi = 0;
  Ivi_SpecificDriverNew("qxDMM", "Simulate=1", &vi);
  ViInt32 count = 0;
  Ivi_GetNumAttributes(vi, &count);
  Ivi_AddAttributeViReal64(vi, kRange, "RANGE", 10.0, 0, readRange, writeRange, &kTable, 0);
  // The count was taken before RANGE was added. With 30 attributes from the engine, RANGE is the
  // 31st and the loop adds 99 fillers, up to id kRange + 99, which makes 130.
  for (ViAttr id = kRange + 1; count + (id - kRange) < kEntries; ++id) {
    Ivi_AddAttributeViReal64(vi, id, "FILLER", 0.0, 0, nullptr, nullptr, nullptr, 0);
  }
  return vi;
}

void mapFind(benchmark::State& state) {
  std::unordered_map<int32_t, double> map;
  for (int i = 0; i < kEntries; ++i) map.emplace(kFirstId + i, i * 0.5);
  int32_t key = kFirstId;
  for (auto _ : state) {
    auto it = map.find(key);
    benchmark::DoNotOptimize(it);
    // The key runs through all 130 ids and wraps from 1150129 to 1150000, so every find hits.
    key = key == kFirstId + kEntries - 1 ? kFirstId : key + 1;
  }
}

void getWithReadCallback(benchmark::State& state) {
  ViSession vi = openSession();
  ViReal64 value = 0;
  for (auto _ : state) {
    if (Ivi_GetAttributeViReal64(vi, "", kRange, 0, &value) != VI_SUCCESS) state.SkipWithError("get failed");
    benchmark::DoNotOptimize(value);
  }
  Ivi_Dispose(vi);
}

void setWithRangeTableAndWriteCallback(benchmark::State& state) {
  ViSession vi = openSession();
  // These coerce to 0.1, 10.0, 300.0 and -1.0, so no set repeats the value of the one before it.
  const ViReal64 values[] = {0.05, 5.0, 150.0, -1.0};
  size_t i = 0;
  for (auto _ : state) {
    if (Ivi_SetAttributeViReal64(vi, "", kRange, 0, values[i]) != VI_SUCCESS) state.SkipWithError("set failed");
    i = (i + 1) % std::size(values);
  }
  Ivi_Dispose(vi);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::RegisterBenchmark("unordered_map_find_130", mapFind);
  benchmark::RegisterBenchmark("Ivi_GetAttributeViReal64_read_callback", getWithReadCallback);
  benchmark::RegisterBenchmark("Ivi_SetAttributeViReal64_range_table_write_callback",
                               setWithRangeTableAndWriteCallback);
  benchmark::Initialize(&argc, argv);
  qxbench::RatioReporter reporter(benchmark::ConsoleReporter::OO_Tabular);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // Both ratios share this divisor, so a filter that leaves the map benchmark out leaves neither
  // with a reference.
  reporter.printRatio("Ivi_GetAttributeViReal64_read_callback", "unordered_map_find_130");
  reporter.printRatio("Ivi_SetAttributeViReal64_range_table_write_callback", "unordered_map_find_130");
  benchmark::Shutdown();
  return 0;
}
