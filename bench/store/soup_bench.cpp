// Speed of the string soup on a 50,000-text soup: intern (hit and miss),
// Find, Serialize and Deserialize, each printed beside a plain
// std::map<std::u16string,int> lookup measured in the same run. Also counts
// heap allocations per operation: lookups must make none.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "store/str_soup.h"

// Replaces the global operator new so that heap allocations in the whole program pass through one
// counter, which the lookup benchmarks read before and after their loops. The texts, the shuffled
// order and the filled soup are built once on first use and shared, so the benchmarks see the same
// data. Results flow through the reporter, which stores a time per text for each run and can print
// ratios only after the runs have ended.
static std::atomic<uint64_t> g_allocations{0};

// malloc(0) may return null, which would look like a failure here, so a zero size asks for one
// byte. Relaxed order is enough because the counter guards no other data.
void* operator new(size_t size) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
  throw std::bad_alloc();
}
// Both forms must use free, since the blocks come from malloc.
void operator delete(void* block) noexcept { std::free(block); }
void operator delete(void* block, size_t) noexcept { std::free(block); }

using Soup = CStrSoupTmplt<LessSensitive>;

static constexpr int kTexts = 50000;

// PPD-like texts of mixed length: keys, option names and translations.
static std::vector<std::u16string> MakeTexts(int count, const char16_t* tag) {
  std::vector<std::u16string> texts;
  for (int i = 0; i < count; ++i) {
    std::u16string number;
    // Builds the decimal digits from the last to the first: 407 gives 7, then 0, then 4, each put
    // in front. The empty test lets 0 yield one digit.
    for (int n = i; n > 0 || number.empty(); n /= 10) number.insert(number.begin(), u'0' + n % 10);
    // The number keeps the texts distinct: 3 gives "*VXKey3", 4 gives "Option4", and with the tag
    // "+" 4 gives "Option4+".
    switch (i % 3) {
      case 0: texts.push_back(u"*VXKey" + number + tag); break;
      case 1: texts.push_back(u"Option" + number + tag); break;
      default: texts.push_back(u"Translated option name " + number + tag); break;
    }
  }
  return texts;
}

static const std::vector<std::u16string>& Texts() {
  static const std::vector<std::u16string> texts = MakeTexts(kTexts, u"");
  return texts;
}

// Lookup order: every text once, shuffled, so no run walks the map in order.
static const std::vector<int>& Order() {
  static const std::vector<int> order = [] {
    std::vector<int> order(kTexts);
    for (int i = 0; i < kTexts; ++i) order[i] = i;
    // The fixed seed repeats the same order from run to run.
    std::shuffle(order.begin(), order.end(), std::mt19937(42));
    return order;
  }();
  return order;
}

static Soup& FullSoup() {
  static Soup soup;
  // Benchmark functions are entered more than once, so only an empty soup is filled.
  if (soup.GetCount() == 0) {
    for (const std::u16string& text : Texts()) soup.Intern(text.c_str());
  }
  return soup;
}

static void CountAllocations(benchmark::State& state, uint64_t before, double ops) {
  // Three allocations over 1,000 operations show as 0.003.
  state.counters["allocs/op"] = static_cast<double>(g_allocations.load() - before) / ops;
}

static void BM_BaselineMapLookup(benchmark::State& state) {
  std::map<std::u16string, int> map;
  for (int i = 0; i < kTexts; ++i) map.emplace(Texts()[i], i);
  size_t next = 0;
  // Read after the map is built, so that its nodes are not counted.
  const uint64_t before = g_allocations.load();
  for (auto _ : state) {
    benchmark::DoNotOptimize(map.find(Texts()[Order()[next]]));
    // After index 49,999 the cursor returns to 0, which keeps it inside Order().
    next = next + 1 == kTexts ? 0 : next + 1;
  }
  CountAllocations(state, before, static_cast<double>(state.iterations()));
}

static void BM_SoupFind(benchmark::State& state) {
  Soup& soup = FullSoup();
  size_t next = 0;
  const uint64_t before = g_allocations.load();
  for (auto _ : state) {
    benchmark::DoNotOptimize(soup.Find(Texts()[Order()[next]].c_str()));
    next = next + 1 == kTexts ? 0 : next + 1;
  }
  CountAllocations(state, before, static_cast<double>(state.iterations()));
}

static void BM_SoupInternHit(benchmark::State& state) {
  Soup& soup = FullSoup();
  size_t next = 0;
  const uint64_t before = g_allocations.load();
  for (auto _ : state) {
    // The texts are already in the shared soup, so this adds none to it.
    benchmark::DoNotOptimize(soup.Intern(Texts()[Order()[next]].c_str()));
    next = next + 1 == kTexts ? 0 : next + 1;
  }
  CountAllocations(state, before, static_cast<double>(state.iterations()));
}

// Interns texts the soup does not hold; each time the new texts run out the
// soup starts again from the 50,000 (outside the timing).
static void BM_SoupInternMiss(benchmark::State& state) {
  // The "+" ending occurs in no text of the full soup, so each one is new to it.
  static const std::vector<std::u16string> fresh = MakeTexts(kTexts, u"+");
  Soup soup;
  // Works on a copy: interning into the shared soup would change what the other benchmarks
  // measure.
  soup.CopyFrom(&FullSoup());
  size_t next = 0;
  for (auto _ : state) {
    // Without the fresh copy, a second pass over the same texts would measure hits.
    if (next == fresh.size()) {
      state.PauseTiming();
      soup.CopyFrom(&FullSoup());
      next = 0;
      state.ResumeTiming();
    }
    benchmark::DoNotOptimize(soup.Intern(fresh[Order()[next++]].c_str()));
  }
}

static void BM_SoupSerialize(benchmark::State& state) {
  Soup& soup = FullSoup();
  // A null buffer asks only for the size needed. The loop times that query as well as the write.
  std::vector<uint8_t> blob(soup.Serialize(nullptr, 0));
  for (auto _ : state) {
    const uint32_t size = soup.Serialize(nullptr, 0);
    benchmark::DoNotOptimize(soup.Serialize(blob.data(), size));
  }
  // Tells the reporter to divide: 5,000,000 ns for the soup becomes 100 ns per text.
  state.counters["texts"] = kTexts;
}

static void BM_SoupDeserialize(benchmark::State& state) {
  Soup& source = FullSoup();
  std::vector<uint8_t> blob(source.Serialize(nullptr, 0));
  source.Serialize(blob.data(), static_cast<uint32_t>(blob.size()));
  // Reused by the iterations, so after the first one Deserialize replaces existing content.
  Soup soup;
  for (auto _ : state) {
    benchmark::DoNotOptimize(soup.Deserialize(blob.data(), static_cast<uint32_t>(blob.size())));
  }
  state.counters["texts"] = kTexts;
}

// The reporter takes times in each benchmark's own unit, so all must stay in nanoseconds for its
// columns and ratios to hold.
BENCHMARK(BM_BaselineMapLookup)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_SoupFind)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_SoupInternHit)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_SoupInternMiss)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_SoupSerialize)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_SoupDeserialize)->Unit(benchmark::kNanosecond);

// Prints Google Benchmark's table, then every result per text beside the
// baseline lookup from the same run. CPU time: steadier on a shared machine.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  // Called repeatedly during a run, hence results are appended. A run without the "texts" counter
  // is divided by 1.
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      const auto texts = run.counters.find("texts");
      const double per = texts != run.counters.end() ? texts->second.value : 1.0;
      results_.push_back({run.benchmark_name(), run.GetAdjustedCPUTime() / per});
    }
  }

  void PrintRatios() const {
    double baseline = 0;
    for (const Result& result : results_) {
      // Must match the registered name exactly. With the baseline filtered out it stays 0 and the
      // ratios print as 0.00.
      if (result.name == "BM_BaselineMapLookup") baseline = result.ns_per_text;
    }
    std::printf("\n%-24s %14s %22s\n", "operation", "ns per text", "x baseline map lookup");
    for (const Result& result : results_) {
      std::printf("%-24s %14.1f %22.2f\n", result.name.c_str(), result.ns_per_text,
                  baseline > 0 ? result.ns_per_text / baseline : 0.0);
    }
  }

 private:
  struct Result {
    std::string name;
    double ns_per_text;
  };
  std::vector<Result> results_;
};

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios();
  benchmark::Shutdown();
  return 0;
}
