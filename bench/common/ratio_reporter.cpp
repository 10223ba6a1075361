// Keeps the fastest time, best rate and counters of each benchmark for ratios printed after the
// run.
#include "ratio_reporter.h"

#include <algorithm>
#include <cstdio>

// Google Benchmark hands finished runs to ReportRuns, which folds the usable ones into three maps
// keyed by benchmark name and then passes them all to the console table. The const getters read
// those maps afterwards, with 0 standing for a missing entry. RunWithRatios fixes the order: run
// everything first, then let the callback look up its figures.
void RatioReporter::ReportRuns(const std::vector<Run>& runs) {
  for (const auto& run : runs) {
    if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
    // Repetitions of one benchmark count as one: the fastest stands.
    std::string name = run.run_name.str();
    // Cuts only the repetition part: "BM_Copy/200/repeats:3/real_time" becomes
    // "BM_Copy/200/real_time". With no later slash, the erase runs to the end.
    if (auto at = name.find("/repeats:"); at != std::string::npos)
      name.erase(at, name.find('/', at + 1) - at);
    auto time = times_.try_emplace(name, run.GetAdjustedRealTime()).first;
    time->second = std::min(time->second, run.GetAdjustedRealTime());
    auto rate = run.counters.find("items_per_second");
    if (rate != run.counters.end()) rates_[name] = std::max(rates_[name], double(rate->second));
    for (const auto& [counter, value] : run.counters) counters_[name][counter] = value;
  }
  ConsoleReporter::ReportRuns(runs);
}

void RatioReporter::PrintTimeRatio(const std::string& call, const std::string& base) const {
  const double a = Time(call), b = Time(base);
  // A missing time reads as 0, so this check also prevents a division by zero.
  if (a > 0 && b > 0)
    std::printf("%s %.1f us / %s %.1f us = %.2f\n", call.c_str(), a / 1000, base.c_str(), b / 1000,
                a / b);
}

double RatioReporter::Time(const std::string& name) const {
  auto found = times_.find(name);
  return found != times_.end() ? found->second : 0;
}

double RatioReporter::Rate(const std::string& name) const {
  auto found = rates_.find(name);
  return found != rates_.end() ? found->second : 0;
}

double RatioReporter::Counter(const std::string& name, const std::string& counter) const {
  auto found = counters_.find(name);
  if (found == counters_.end()) return 0;
  auto value = found->second.find(counter);
  return value != found->second.end() ? value->second : 0;
}

int RunWithRatios(int argc, char** argv, void (*print_ratios)(const RatioReporter&)) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  print_ratios(reporter);
  benchmark::Shutdown();
  return 0;
}
