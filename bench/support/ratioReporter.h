#pragma once
// Console reporter that also keeps each benchmark's time, so a benchmark's
// main can print ratios against a reference measured in the same run.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace qxbench {

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& run : runs) times_[run.benchmark_name()] = run.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }

  // Prints "name / reference = ratio"; false when either was not run.
  bool printRatio(const std::string& name, const std::string& reference) const {
    double r = ratio(name, reference);
    if (r < 0) return false;
    std::printf("ratio %s / %s = %.2f\n", name.c_str(), reference.c_str(), r);
    return true;
  }

  // The ratio of the two times; -1 when either was not run.
  double ratio(const std::string& name, const std::string& reference) const {
    auto a = times_.find(name);
    auto b = times_.find(reference);
    if (a == times_.end() || b == times_.end() || b->second <= 0) return -1;
    return a->second / b->second;
  }

 private:
  std::map<std::string, double> times_;
};

}  // namespace qxbench
