#pragma once
// Console reporter that also keeps each benchmark's time, so a benchmark's
// main can print ratios against a reference measured in the same run. With
// repetitions the median of the repetitions counts (also when only the
// aggregates are reported); otherwise the single run. It also counts the
// runs and those that ended in an error (SkipWithError), so that a program
// fails a run that measured nothing (`measuredNothing`).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace qxbench {

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  explicit RatioReporter(OutputOptions options = OO_Defaults) : ConsoleReporter(options) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& run : runs) {
      const std::string name = run.run_name.str();
      ++ran_;
      if (run.error_occurred) ++failed_;
      if (run.run_type == Run::RT_Aggregate) {
        if (run.aggregate_name == "median") {
          medians_[name] = run.GetAdjustedRealTime();
          cpuMedians_[name] = run.GetAdjustedCPUTime();
        }
      } else if (run.iterations > 0 && !run.error_occurred) {
        singles_[name] = run.GetAdjustedRealTime();
        cpuSingles_[name] = run.GetAdjustedCPUTime();
      }
    }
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
    double a = time(name);
    double b = time(reference);
    if (a < 0 || b <= 0) return -1;
    return a / b;
  }

  // The benchmark's time per iteration (median of the repetitions when there
  // were any); -1 when it was not run.
  double time(const std::string& name) const { return find(medians_, singles_, name); }
  // The same for the CPU time of the thread that ran it.
  double cpuTime(const std::string& name) const { return find(cpuMedians_, cpuSingles_, name); }

  // No benchmark ran, or one ended in an error: the run measured nothing,
  // or not what it meant to.
  bool measuredNothing() const { return ran_ == 0 || failed_ != 0; }

 private:
  static double find(const std::map<std::string, double>& medians, const std::map<std::string, double>& singles,
                     const std::string& name) {
    if (auto m = medians.find(name); m != medians.end()) return m->second;
    if (auto s = singles.find(name); s != singles.end()) return s->second;
    return -1;
  }

  std::map<std::string, double> medians_;
  std::map<std::string, double> singles_;
  std::map<std::string, double> cpuMedians_;
  std::map<std::string, double> cpuSingles_;
  int ran_ = 0;
  int failed_ = 0;
};

}  // namespace qxbench
