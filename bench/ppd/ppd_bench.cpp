// Parse + BuildEntries of real PPD files beside CUPS's ppdOpenFile on the
// same files in the same run. Prints, per file, our time over CUPS's time,
// and the median of those ratios (below 1 means faster than CUPS).
// Files: every n-th of the extracted Debian corpus (BIDI_PPD_CORPUS dir).
// With --benchmark_repetitions=N the fastest of the N runs of each counts,
// which steadies the figures on a shared machine.
#include <benchmark/benchmark.h>
#include <cups/ppd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "ppd/ppd_settings.h"

namespace {

constexpr std::size_t kFiles = 40;

std::vector<std::string> PickFiles() {
  std::ifstream list(std::string(BIDI_PPD_CORPUS) + "/list.txt");
  std::vector<std::string> all;
  for (std::string name; std::getline(list, name);) all.push_back(std::string(BIDI_PPD_CORPUS) + "/" + name);
  std::vector<std::string> picked;
  std::size_t step = std::max<std::size_t>(1, all.size() / kFiles);
  for (std::size_t i = step / 2; i < all.size() && picked.size() < kFiles; i += step) picked.push_back(all[i]);
  return picked;
}

void OurParse(benchmark::State& state, const std::string& path) {
  std::u16string name(path.begin(), path.end());
  for (auto _ : state) {
    PPDParser::CPPDSettings document(nullptr);
    benchmark::DoNotOptimize(document.Parse(name.c_str(), nullptr));
    benchmark::DoNotOptimize(document.BuildEntries());
  }
}

void CupsParse(benchmark::State& state, const std::string& path) {
  for (auto _ : state) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    ppd_file_t* ppd = ppdOpenFile(path.c_str());
    benchmark::DoNotOptimize(ppd);
    if (ppd != nullptr) ppdClose(ppd);
#pragma GCC diagnostic pop
  }
}

// Keeps the processor time per iteration of every benchmark besides printing
// it (steadier than wall time on a shared machine): the least over its
// repetitions, since load from elsewhere only ever adds time.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "min") continue;
      auto [time, added] = times_.try_emplace(run.run_name.function_name, run.GetAdjustedCPUTime());
      if (!added) time->second = std::min(time->second, run.GetAdjustedCPUTime());
    }
    ConsoleReporter::ReportRuns(runs);
  }
  const std::map<std::string, double>& times() const { return times_; }

 private:
  std::map<std::string, double> times_;
};

double Least(const std::vector<double>& values) { return *std::min_element(values.begin(), values.end()); }

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> files = PickFiles();
  if (files.empty()) {
    std::fprintf(stderr, "no PPD corpus in %s (run tests/ppd/extract_ppds.py)\n", BIDI_PPD_CORPUS);
    return 1;
  }
  for (std::size_t i = 0; i < files.size(); ++i) {
    std::string id = std::to_string(i);
    // "min" also reaches the ratios when only aggregates are reported.
    benchmark::RegisterBenchmark(("ours/" + id).c_str(), OurParse, files[i])->ComputeStatistics("min", Least);
    benchmark::RegisterBenchmark(("cups/" + id).c_str(), CupsParse, files[i])->ComputeStatistics("min", Least);
  }
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);

  std::vector<double> ratios;
  std::printf("\n%-8s %10s %10s  %s\n", "ratio", "ours", "cups", "file");
  for (std::size_t i = 0; i < files.size(); ++i) {
    auto ours = reporter.times().find("ours/" + std::to_string(i));
    auto cups = reporter.times().find("cups/" + std::to_string(i));
    if (ours == reporter.times().end() || cups == reporter.times().end() || cups->second <= 0) continue;
    ratios.push_back(ours->second / cups->second);
    std::printf("%-8.3f %10.0f %10.0f  %s\n", ratios.back(), ours->second, cups->second,
                files[i].substr(std::string(BIDI_PPD_CORPUS).size() + 1).c_str());
  }
  if (ratios.empty()) return 1;
  std::sort(ratios.begin(), ratios.end());
  double median = ratios.size() % 2 ? ratios[ratios.size() / 2]
                                    : (ratios[ratios.size() / 2 - 1] + ratios[ratios.size() / 2]) / 2;
  std::printf("median ratio (ours / cups ppdOpenFile) over %zu files: %.3f\n", ratios.size(), median);
  return 0;
}
