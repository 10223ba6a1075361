// On the same real PPD files, in one run, times
//   (a) a full compile: parse, blocks, constraint resolution, cache write;
//   (b) a load from the cache file to a ready settings table (GetSettings);
//   (c) CUPS's ppdOpenFile + ppdMarkDefaults + ppdConflicts + ppdClose;
// and prints a/c (below 1: compiling is no slower than CUPS's open) and b/a
// (the share of a compile the cache file costs) per file, with medians.
// Files: those named on the command line (after the benchmark flags), else
// a spread sample of the extracted Debian corpus (BIDI_PPD_CORPUS).
#include <benchmark/benchmark.h>
#include <cups/ppd.h>
#include <stdlib.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "config/cfg_settings.h"
#include "ppd/file_io_plugin.h"

namespace {

constexpr size_t kSampleFiles = 300;
enum Kind { kCompile, kLoad, kCups, kKinds };
constexpr std::array<const char*, kKinds> kKindNames = {"compile", "load", "cups"};

std::vector<std::string> SampleFiles() {
  std::ifstream list(std::string(BIDI_PPD_CORPUS) + "/list.txt");
  std::vector<std::string> all;
  for (std::string name; std::getline(list, name);) all.push_back(std::string(BIDI_PPD_CORPUS) + "/" + name);
  std::vector<std::string> picked;
  const size_t step = std::max<size_t>(1, all.size() / kSampleFiles);
  for (size_t i = step / 2; i < all.size() && picked.size() < kSampleFiles; i += step) picked.push_back(all[i]);
  return picked;
}

std::u16string Wide(const std::string& text) { return std::u16string(text.begin(), text.end()); }

// One PPD and its cache file in the scratch directory.
struct Subject {
  Subject(const std::string& file, const std::string& cache_file)
      : ppd(file), wide_ppd(Wide(file)), cache(Wide(cache_file).c_str()) {}
  std::string ppd;
  std::u16string wide_ppd;
  PPDParser::CFileIOPlugIn cache;
};

bool Compile(Subject& subject) {
  CfgSettings configuration(subject.wide_ppd.c_str(), nullptr, &subject.cache, nullptr, nullptr, nullptr);
  return configuration.LoadFromPPD() == 1 && configuration.SaveCache() == 1;
}

void TimeCompile(benchmark::State& state, Subject* subject) {
  for (auto _ : state) {
    if (!Compile(*subject)) state.SkipWithError("compile failed");
  }
}

void TimeLoad(benchmark::State& state, Subject* subject) {
  for (auto _ : state) {
    CfgSettings configuration(subject->wide_ppd.c_str(), nullptr, &subject->cache, nullptr, nullptr, nullptr);
    if (configuration.GetSettings() == nullptr) state.SkipWithError("load failed");
  }
}

void TimeCups(benchmark::State& state, Subject* subject) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  for (auto _ : state) {
    ppd_file_t* ppd = ppdOpenFile(subject->ppd.c_str());
    if (ppd == nullptr) {
      state.SkipWithError("ppdOpenFile failed");
      continue;
    }
    ppdMarkDefaults(ppd);
    benchmark::DoNotOptimize(ppdConflicts(ppd));
    ppdClose(ppd);
  }
#pragma GCC diagnostic pop
}

// Keeps each run's processor time per iteration (steadier than wall time on
// a shared machine), by file and kind.
class TimeKeeper : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (!run.error_occurred) times_[run.run_name.function_name] = run.GetAdjustedCPUTime();
    }
    ConsoleReporter::ReportRuns(runs);
  }
  // Time of \p kind on file \p index; 0 when it did not run cleanly.
  double Time(Kind kind, size_t index) const {
    const auto found = times_.find(std::string(kKindNames[kind]) + "/" + std::to_string(index));
    return found == times_.end() ? 0 : found->second;
  }

 private:
  std::map<std::string, double> times_;
};

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t half = values.size() / 2;
  return values.size() % 2 != 0 ? values[half] : (values[half - 1] + values[half]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  std::vector<std::string> files(argv + 1, argv + argc);
  if (files.empty()) files = SampleFiles();
  if (files.empty()) {
    std::fprintf(stderr, "no PPD files given and no corpus in %s (run tests/ppd/extract_ppds.py)\n",
                 BIDI_PPD_CORPUS);
    return 1;
  }
  std::string scratch = (std::filesystem::temp_directory_path() / "config_bench.XXXXXX").string();
  if (mkdtemp(scratch.data()) == nullptr) return 1;

  // Files that do not compile (a malformed statement) are left out.
  std::vector<std::unique_ptr<Subject>> subjects;
  for (const std::string& file : files) {
    const std::string cache = scratch + "/" + std::to_string(subjects.size()) + ".PBJ";
    auto subject = std::make_unique<Subject>(file, cache);
    if (Compile(*subject)) subjects.push_back(std::move(subject));
  }
  for (size_t i = 0; i < subjects.size(); ++i) {
    // Appended piece by piece: g++ 12 at -O3 warns falsely (-Wrestrict) on a
    // literal plus a temporary string.
    std::string id = "/";
    id += std::to_string(i);
    benchmark::RegisterBenchmark((kKindNames[kCompile] + id).c_str(), TimeCompile, subjects[i].get())->MinTime(0.05);
    benchmark::RegisterBenchmark((kKindNames[kLoad] + id).c_str(), TimeLoad, subjects[i].get())->MinTime(0.05);
    benchmark::RegisterBenchmark((kKindNames[kCups] + id).c_str(), TimeCups, subjects[i].get())->MinTime(0.05);
  }
  TimeKeeper keeper;
  benchmark::RunSpecifiedBenchmarks(&keeper);
  std::filesystem::remove_all(scratch);

  std::vector<double> compile_over_cups;
  std::vector<double> load_over_compile;
  std::printf("\n%8s %8s %10s %10s %10s  %s\n", "a/c", "b/a", "a compile", "b load", "c cups", "file");
  for (size_t i = 0; i < subjects.size(); ++i) {
    const double a = keeper.Time(kCompile, i);
    const double b = keeper.Time(kLoad, i);
    const double c = keeper.Time(kCups, i);
    if (a <= 0 || b <= 0 || c <= 0) continue;
    compile_over_cups.push_back(a / c);
    load_over_compile.push_back(b / a);
    std::printf("%8.3f %8.3f %10.0f %10.0f %10.0f  %s\n", a / c, b / a, a, b, c, subjects[i]->ppd.c_str());
  }
  if (compile_over_cups.empty()) return 1;
  std::printf("%zu of %zu files compiled; medians: a/c %.3f (target <= 1.0), b/a %.3f (target <= 0.1)\n",
              compile_over_cups.size(), files.size(), Median(compile_over_cups), Median(load_over_compile));
  return 0;
}
