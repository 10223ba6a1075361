// CBiDiConnection on the simulated device library, in process (no RPC):
//  - ExportSettings (what BiDiGetData answers with) of a fetched features
//    data set of 10, 200 and 2,000 settings, beside allocating and copying
//    an answer of the same size;
//  - the same from 1, 4 and 20 threads, each on its own connection, all
//    connections sharing one PPD (beside as many threads copying);
//  - the heap (mallinfo2) and resident memory per connection of 200
//    connections holding the fetched 200-setting data set.
// Prints the ratios against the copies at the end.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "connection/bidi_connection.h"
#include "connection/data_sets.h"
#include "large_printer.h"
#include "ratio_reporter.h"
#include "server/bidi_server.h"
#include "support/scratch_dir.h"

namespace {

constexpr int kSizes[] = {10, 200, 2000};
constexpr int kMemorySize = 200;
constexpr int kMemoryConnections = 200;
constexpr int kMaxThreads = 20;

// VmRSS of this process in KiB; 0 when unreadable.
long ResidentKiB() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  return 0;
}

std::u16string Wide(const std::string& text) { return std::u16string(text.begin(), text.end()); }
std::string Address(int size) { return "Large" + std::to_string(size); }

// A scratch directory with one generated printer per size, the simulated
// library reading their sections, and a host on it.
struct Fixture {
  Fixture() {
    scratch.UseAsRuntimeDir("run");
    std::string config;
    for (int size : kSizes) {
      bidi::test::LargePrinter printer = bidi::test::MakeLargePrinter(size, Address(size));
      std::string name = Address(size);
      name += ".ppd";
      scratch.Write(name, printer.ppd);
      ppds[size] = scratch.WidePath(name);
      config += printer.sim_section;
    }
    setenv("VXSIM_CONFIG", scratch.Write("vxsim.conf", config).c_str(), 1);
    host = std::make_unique<CBiDiServer>(Wide(VXSIM_LIBRARY_PATH).c_str());
  }

  // A connection of printer \p size with its features fetched; null when
  // the fetch gives nothing.
  std::unique_ptr<CBiDiConnection> Fetched(int size) {
    auto connection = std::make_unique<CBiDiConnection>(*host, ppds[size].c_str(), Wide(Address(size)).c_str(), u"");
    if (connection->ExportSettings(kDataSetFeatures).empty()) return nullptr;
    return connection;
  }

  // Declared first, so that it goes last.
  bidi::test::ScratchDir scratch{"bidi-connbench"};
  std::map<int, std::u16string> ppds;
  std::unique_ptr<CBiDiServer> host;
};

Fixture& TheFixture() {
  static Fixture fixture;
  return fixture;
}

// One fetched connection per size and thread, made before any timing.
CBiDiConnection* ConnectionFor(int size, int thread) {
  // The fixture first, so that it outlives the connections.
  Fixture& fixture = TheFixture();
  static std::map<std::pair<int, int>, std::unique_ptr<CBiDiConnection>> connections;
  static std::mutex mutex;
  std::lock_guard<std::mutex> lock(mutex);
  auto& connection = connections[{size, thread}];
  if (!connection) connection = fixture.Fetched(size);
  return connection.get();
}

void BM_Export(benchmark::State& state) {
  CBiDiConnection* connection = ConnectionFor(static_cast<int>(state.range(0)), state.thread_index());
  if (connection == nullptr) return state.SkipWithError("fetch");
  for (auto _ : state) {
    std::u16string text = connection->ExportSettings(kDataSetFeatures);
    benchmark::DoNotOptimize(text.data());
  }
  state.SetItemsProcessed(state.iterations());
}

// The baseline: an answer of the same size allocated and copied.
void BM_Copy(benchmark::State& state) {
  CBiDiConnection* connection = ConnectionFor(static_cast<int>(state.range(0)), state.thread_index());
  if (connection == nullptr) return state.SkipWithError("fetch");
  const std::u16string source = connection->ExportSettings(kDataSetFeatures);
  for (auto _ : state) {
    std::u16string text(source);
    benchmark::DoNotOptimize(text.data());
  }
  state.SetItemsProcessed(state.iterations());
}

// Heap and resident memory per connection of kMemoryConnections connections:
// opened, then connected (each with its worker thread), then holding the
// fetched kMemorySize-setting data set, and again once their workers ended.
// The configuration is loaded before the first measurement.
void BM_ConnectionMemory(benchmark::State& state) {
  Fixture& fixture = TheFixture();
  (void)fixture.Fetched(kMemorySize);
  const std::u16string address = Wide(Address(kMemorySize));
  for (auto _ : state) {
    const size_t heap = mallinfo2().uordblks;
    const long resident = ResidentKiB();
    auto count = [&](const char* phase) {
      std::string name = phase;
      state.counters[name + "_heap_B"] = double(mallinfo2().uordblks - heap) / kMemoryConnections;
      state.counters[name + "_rss_B"] = double(ResidentKiB() - resident) * 1024 / kMemoryConnections;
    };
    std::vector<std::unique_ptr<CBiDiConnection>> connections;
    for (int i = 0; i < kMemoryConnections; ++i)
      connections.push_back(
          std::make_unique<CBiDiConnection>(*fixture.host, fixture.ppds[kMemorySize].c_str(), address.c_str(), u""));
    count("opened");
    for (auto& connection : connections)
      if (connection->IsConnected() != 1) return state.SkipWithError("connect");
    count("connected");
    for (auto& connection : connections) {
      if (connection->ExportSettings(kDataSetFeatures).empty()) return state.SkipWithError("fetch");
    }
    count("fetched");
    // Idle workers end after a while; what the connections then hold is
    // what they cost while clients only read.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    count("idle");
    // The same after the allocator gave back what it keeps free.
    malloc_trim(0);
    count("trimmed");
  }
}

// Repeated, and the fastest repetition used for the ratios: the machine is
// shared and noisy.
constexpr int kRepetitions = 3;
BENCHMARK(BM_Copy)->Arg(10)->Arg(200)->Arg(2000)->UseRealTime()->Repetitions(kRepetitions);
BENCHMARK(BM_Export)->Arg(10)->Arg(200)->Arg(2000)->UseRealTime()->Repetitions(kRepetitions);
BENCHMARK(BM_Copy)->Arg(200)->Threads(4)->Threads(kMaxThreads)->UseRealTime()->Repetitions(kRepetitions);
BENCHMARK(BM_Export)->Arg(200)->Threads(4)->Threads(kMaxThreads)->UseRealTime()->Repetitions(kRepetitions);
BENCHMARK(BM_ConnectionMemory)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void PrintRatios(const RatioReporter& reporter) {
  for (int size : kSizes) {
    // Named piece by piece, clear of g++ 12's false -Wrestrict at -O3.
    std::string suffix = "/";
    suffix += std::to_string(size);
    suffix += "/real_time";
    std::string exported = "BM_Export";
    exported += suffix;
    std::string copied = "BM_Copy";
    copied += suffix;
    reporter.PrintTimeRatio(exported, copied);
  }
  for (int threads : {4, kMaxThreads}) {
    std::string suffix = "/200/real_time/threads:";
    suffix += std::to_string(threads);
    const double calls = reporter.Rate("BM_Export" + suffix);
    const double copies = reporter.Rate("BM_Copy" + suffix);
    if (calls > 0 && copies > 0)
      std::printf("%d threads: %.0f exports/s, %.0f copies/s, exports / copies = %.2f\n", threads, calls,
                  copies, calls / copies);
  }
}

}  // namespace

int main(int argc, char** argv) { return RunWithRatios(argc, argv, PrintRatios); }
