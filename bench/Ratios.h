// What the benchmarks print after their tables: each benchmark's median, and ratios of two of
// them against their targets, taken in one run.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace bench {

// Remembers each benchmark's median time (in its own unit) for the ratios printed at the end.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> Times;
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
        Times[run.run_name.function_name] = run.GetAdjustedRealTime();
    }
  }
};

// One line: `label`, the ratio of `ours` to `other`, the target (0: a figure for comparison,
// without a target) and both medians in `unit`.
inline void PrintRatio(const RatioReporter& reporter, const char* label, const char* ours,
                       const char* other, double target, const char* unit = "ns", int width = 44) {
  const auto a = reporter.Times.find(ours);
  const auto b = reporter.Times.find(other);
  if (a == reporter.Times.end() || b == reporter.Times.end() || b->second <= 0) return;
  std::printf("%-*s %7.2f", width, label, a->second / b->second);
  if (target > 0) std::printf("  (target <= %.2f)", target);
  std::printf("  medians %.1f %s / %.1f %s\n", a->second, unit, b->second, unit);
}

}  // namespace bench
