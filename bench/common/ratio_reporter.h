// RatioReporter: Google Benchmark's console table, plus per benchmark the
// fastest real time, the best items-per-second and the last value of each
// user counter over its repetitions, so that a benchmark can print its
// figures beside a baseline of the same run.
#ifndef BIDI_BENCH_RATIO_REPORTER_H
#define BIDI_BENCH_RATIO_REPORTER_H

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override;

  /// Prints "CALL T us / BASE T us = RATIO" when both ran.
  void PrintTimeRatio(const std::string& call, const std::string& base) const;
  /// The fastest real time in ns, 0 when \p name did not run.
  double Time(const std::string& name) const;
  /// The best items per second, 0 when \p name did not report any.
  double Rate(const std::string& name) const;
  /// The user counter \p counter of \p name's last run, 0 when absent.
  double Counter(const std::string& name, const std::string& counter) const;

 private:
  std::map<std::string, double> times_;
  std::map<std::string, double> rates_;
  std::map<std::string, std::map<std::string, double>> counters_;
};

/// Runs the benchmarks the command line selects through a RatioReporter,
/// then hands it to \p print_ratios. The exit status for main.
int RunWithRatios(int argc, char** argv, void (*print_ratios)(const RatioReporter&));

#endif  // BIDI_BENCH_RATIO_REPORTER_H
