#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace bench {

// Google Benchmark's console table, followed by the ratios of named pairs of benchmarks: the
// figure each benchmark program exists to report.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  // Plain text: the table goes to logs more often than to terminals.
  RatioReporter() : ConsoleReporter(OO_Tabular) {}

  // measured / reference, both by their benchmark names.
  void Compare(std::string measured, std::string reference) {
    pairs_.emplace_back(std::move(measured), std::move(reference));
  }

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    // With repetitions the median stands for the benchmark; else its one run does.
    for (const Run& run : runs) {
      std::string name = run.run_name.str();
      name = name.substr(0, name.find("/repeats:"));
      const double nanoseconds = run.GetAdjustedRealTime() * ToNanoseconds(run.time_unit);
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
        nanoseconds_[name] = nanoseconds;
        medians_.insert(name);
      } else if (run.run_type == Run::RT_Iteration && run.iterations > 0 &&
                 !medians_.contains(name)) {
        nanoseconds_[name] = nanoseconds;
      }
    }
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    for (const auto& [measured, reference] : pairs_) {
      auto a = nanoseconds_.find(measured);
      auto b = nanoseconds_.find(reference);
      if (a == nanoseconds_.end() || b == nanoseconds_.end() || b->second <= 0) continue;
      std::printf("ratio %s / %s = %.2f\n", measured.c_str(), reference.c_str(),
                  a->second / b->second);
    }
  }

 private:
  static double ToNanoseconds(benchmark::TimeUnit unit) {
    switch (unit) {
      case benchmark::kNanosecond:
        return 1;
      case benchmark::kMicrosecond:
        return 1e3;
      case benchmark::kMillisecond:
        return 1e6;
      case benchmark::kSecond:
        return 1e9;
    }
    return 1;
  }

  std::vector<std::pair<std::string, std::string>> pairs_;
  std::map<std::string, double> nanoseconds_;
  std::set<std::string> medians_;
};

// The main of a benchmark program that reports ratios.
inline int RunWithRatios(int argc, char** argv,
                         std::vector<std::pair<std::string, std::string>> pairs) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  for (auto& [measured, reference] : pairs) reporter.Compare(measured, reference);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}

}  // namespace bench
