// bidi-server on the simulated device library, called through BiDiClient:
//  - BiDiGetData of a 200-setting features data set that is already fetched,
//    as text and parsed into settings, beside a raw Unix-socket round trip
//    moving the same request and response stub sizes;
//  - calls per second with 1 to 100 client threads, each on its own client
//    and connection, all on one PPD (beside raw threads);
//  - GetData time against the data set's size (10, 200, 2,000 settings);
//  - the server's resident memory (VmRSS) with 1,000 connections opened,
//    then connected, then holding the fetched data set: at once, and at
//    rest (their workers ended and a sweep past);
//  - the first answer of a server a client starts on demand beside the
//    first answer of a new client of the running server.
// Prints the ratios against the raw round trips at the end.
#include <benchmark/benchmark.h>

#include <chrono>
#include <climits>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "client/bidi_client.h"
#include "large_printer.h"
#include "platform/socket.h"
#include "ratio_reporter.h"
#include "raw_server.h"
#include "server_process.h"

namespace {

using bidi_client::BiDiClient;
using bidi_client::Printer;

constexpr int kSettings = 200;
constexpr int kSizes[] = {10, kSettings, 2000};
constexpr int kClientCounts[] = {1, 2, 4, 8, 20, 100};
constexpr int kConnections = 1000;
constexpr int kFirstAnswers = 8;
constexpr const char* kRawEndpoint = "bench-raw";
// A BiDiGetData request stub: the 20-byte context handle and the mask.
constexpr size_t kRequestStub = 24;

// Raw baseline: reads a request of kRequestStub bytes, answers \p response
// bytes, until the peer goes.
void ServeRaw(int fd, size_t response) {
  std::vector<std::byte> request(kRequestStub), answer(response, std::byte{0x5a});
  for (;;) {
    size_t have = 0;
    while (have < request.size()) {
      size_t n = 0;
      if (platform::Receive(fd, std::span(request).subspan(have), platform::kWaitForever, n) !=
          platform::ReceiveStatus::kData)
        return;
      have += n;
    }
    if (!platform::SendAll(fd, answer, platform::kWaitForever).ok()) return;
  }
}

// VmRSS of process \p pid in KiB; 0 when unreadable.
// A number field of /proc/PID/status ("VmRSS:" in KiB, "Threads:").
long StatusField(int pid, const std::string& field) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.starts_with(field)) return std::stol(line.substr(field.size()));
  return 0;
}
long ResidentKiB(int pid) { return StatusField(pid, "VmRSS:"); }

// Waits, bounded, until the server runs no more than \p threads threads,
// then for one sweep (the production interval) to pass.
bool WaitForRest(int pid, long threads) {
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (StatusField(pid, "Threads:") > threads) {
    if (std::chrono::steady_clock::now() > limit) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  std::this_thread::sleep_for(std::chrono::seconds(16));
  return true;
}

std::u16string Wide(const std::string& text) { return std::u16string(text.begin(), text.end()); }

std::string AddressOf(int settings) { return "Large" + std::to_string(settings); }

// One server for the whole run serving a printer per data-set size, a client
// keeping it alive, and the raw baseline server.
struct Fixture {
  Fixture() {
    std::string config;
    for (int settings : kSizes) {
      bidi::test::LargePrinter large = bidi::test::MakeLargePrinter(settings, AddressOf(settings));
      ppds[settings] = Wide(scratch.WriteFile(AddressOf(settings) + ".ppd", large.ppd));
      config += large.sim_section;
    }
    scratch.UseConfig(config);
    library = scratch.CopySim("libvxsim.so");
    // The production watchdog intervals (longer values are capped to them).
    server.emplace(scratch.Start({library}, UINT32_MAX, UINT32_MAX));
    drain = std::thread([this] {
      while (server->ReadLine()) {
      }
    });
    if (!bidi::test::BiDiCaller().WaitUntilServing()) Fail("the server does not answer");
    keeper = NewClient(library);
    keeper->SetKeepAlive(true);
    for (int settings : kSizes) {
      auto opened = keeper->Open(ppds[settings], Wide(AddressOf(settings)));
      if (!opened) Fail("cannot open a connection: " + opened.error().Message());
      auto text = opened->GetDataText(bidi_client::kDataSetFeatures);
      if (!text) Fail("no features: " + text.error().Message());
      // count, referent, max count, the units padded to 4, the result.
      if (settings == kSettings) response_stub = 12 + (text->size() * 2 + 3) / 4 * 4 + 4;
      printers.push_back(std::move(opened).value());
    }
    raw.emplace(kRawEndpoint, [size = response_stub](int fd) { ServeRaw(fd, size); });
    if (raw->path().empty()) Fail("cannot listen for the raw round trips");
    std::printf("GetData answer: %d settings, request stub %zu bytes, response stub %zu bytes\n",
                kSettings, kRequestStub, response_stub);
  }
  ~Fixture() {
    raw.reset();
    printers.clear();
    keeper.reset();
    server->Kill();
    drain.join();
  }
  [[noreturn]] static void Fail(const std::string& why) {
    std::fprintf(stderr, "bidi_bench: %s\n", why.c_str());
    std::exit(1);
  }
  // A client of \p library's server that starts one when none answers.
  std::unique_ptr<BiDiClient> NewClient(const std::string& library_path) const {
    bidi_client::ClientOptions options;
    options.library_path = library_path;
    options.server_path = BIDI_SERVER_PATH;
    // Servers started on demand end soon after their last call.
    options.server_environment = scratch.ServerEnvironment(20, 200);
    return std::make_unique<BiDiClient>(options);
  }
  const std::u16string& Ppd() const { return ppds.at(kSettings); }

  bidi::test::ServerScratch scratch;
  std::map<int, std::u16string> ppds;  // by number of settings
  std::string library;
  std::optional<platform::Process> server;
  std::thread drain;
  std::unique_ptr<BiDiClient> keeper;
  std::vector<Printer> printers;
  size_t response_stub = 0;
  std::optional<RawServer> raw;
};

Fixture& TheFixture() {
  static Fixture fixture;
  return fixture;
}

void BM_RawRoundTrip(benchmark::State& state) {
  Fixture& fixture = TheFixture();
  auto fd = platform::ConnectUnix(fixture.raw->path());
  if (!fd) return state.SkipWithError("connect");
  std::vector<std::byte> request(kRequestStub, std::byte{1}), response(fixture.response_stub);
  for (auto _ : state) {
    if (!platform::SendAll(fd->get(), request, platform::kWaitForever).ok())
      return state.SkipWithError("send");
    size_t have = 0;
    while (have < response.size()) {
      size_t n = 0;
      platform::Receive(fd->get(), std::span(response).subspan(have), platform::kWaitForever, n);
      if (n == 0) return state.SkipWithError("receive");
      have += n;
    }
  }
  state.SetItemsProcessed(state.iterations());
}

// Each thread on a client and connection of its own, the data set of
// \p settings settings fetched before the timing starts.
template <bool kParsed>
void GetDataLoop(benchmark::State& state, int settings) {
  Fixture& fixture = TheFixture();
  std::unique_ptr<BiDiClient> client = fixture.NewClient(fixture.library);
  auto printer = client->Open(fixture.ppds.at(settings), Wide(AddressOf(settings)));
  if (!printer || !printer->GetDataText(bidi_client::kDataSetFeatures))
    return state.SkipWithError("open");
  for (auto _ : state) {
    bool ok = kParsed ? printer->GetData(bidi_client::kDataSetFeatures).ok()
                      : printer->GetDataText(bidi_client::kDataSetFeatures).ok();
    if (!ok) return state.SkipWithError("GetData");
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_GetDataText(benchmark::State& state) { GetDataLoop<false>(state, kSettings); }
void BM_GetDataParsed(benchmark::State& state) { GetDataLoop<true>(state, kSettings); }
void BM_GetDataSize(benchmark::State& state) {
  GetDataLoop<false>(state, static_cast<int>(state.range(0)));
}

// Resident memory of the server with kConnections connections: opened,
// then connected to the device, then with the features data set fetched.
void BM_ServerMemory(benchmark::State& state) {
  Fixture& fixture = TheFixture();
  int pid = fixture.server->id();
  for (auto _ : state) {
    std::unique_ptr<BiDiClient> client = fixture.NewClient(fixture.library);
    std::vector<Printer> printers;
    printers.reserve(kConnections);
    long base = ResidentKiB(pid);
    long base_threads = StatusField(pid, "Threads:");
    for (int i = 0; i < kConnections; ++i) {
      auto printer = client->Open(fixture.Ppd(), Wide(AddressOf(kSettings)));
      if (!printer) return state.SkipWithError("open");
      printers.push_back(std::move(printer).value());
    }
    long opened = ResidentKiB(pid);
    for (Printer& printer : printers)
      if (!printer.IsConnected().ok()) return state.SkipWithError("connect");
    long connected = ResidentKiB(pid);
    for (Printer& printer : printers)
      if (!printer.GetDataText(bidi_client::kDataSetFeatures)) return state.SkipWithError("fetch");
    long fetched = ResidentKiB(pid);
    if (!WaitForRest(pid, base_threads)) return state.SkipWithError("workers do not end");
    long at_rest = ResidentKiB(pid);
    auto per_connection = [base](long kib) { return (kib - base) * 1024.0 / kConnections; };
    state.counters["base_KiB"] = static_cast<double>(base);
    state.counters["opened_KiB"] = static_cast<double>(opened);
    state.counters["connected_KiB"] = static_cast<double>(connected);
    state.counters["fetched_KiB"] = static_cast<double>(fetched);
    state.counters["opened_B_per_conn"] = per_connection(opened);
    state.counters["connected_B_per_conn"] = per_connection(connected);
    state.counters["fetched_B_per_conn"] = per_connection(fetched);
    state.counters["at_rest_B_per_conn"] = per_connection(at_rest);
  }
}

// The first answer a new client gets: BiDiOpen on a fresh client, timed from
// the client's making. \p library names a server already running (warm) or
// one nobody serves yet, which the client then starts (cold).
bool TimeFirstAnswer(benchmark::State& state, const std::string& library) {
  Fixture& fixture = TheFixture();
  auto start = std::chrono::steady_clock::now();
  std::unique_ptr<BiDiClient> client = fixture.NewClient(library);
  auto printer = client->Open(fixture.Ppd(), Wide(AddressOf(kSettings)));
  auto end = std::chrono::steady_clock::now();
  state.SetIterationTime(std::chrono::duration<double>(end - start).count());
  return printer.ok();
}

void BM_FirstAnswerWarm(benchmark::State& state) {
  for (auto _ : state)
    if (!TimeFirstAnswer(state, TheFixture().library)) return state.SkipWithError("open");
}

// Each iteration on a copy of the library of its own, so that no server
// serves it yet; the servers end by themselves once idle.
void BM_FirstAnswerCold(benchmark::State& state) {
  Fixture& fixture = TheFixture();
  std::vector<std::string> copies;
  for (int i = 0; i < kFirstAnswers; ++i)
    copies.push_back(fixture.scratch.CopySim("cold/libvxcold" + std::to_string(i) + ".so"));
  size_t next = 0;
  for (auto _ : state)
    if (!TimeFirstAnswer(state, copies.at(next++))) return state.SkipWithError("open");
  for (const std::string& copy : copies)
    if (!bidi::test::WaitForServersToEnd(copy)) return state.SkipWithError("a server stays");
}

// Repeated, and the fastest repetition used for the ratios: the machine is
// shared and noisy. The scaling series run fewer repetitions.
constexpr int kRepetitions = 5;
constexpr int kSeriesRepetitions = 3;
BENCHMARK(BM_RawRoundTrip)->UseRealTime()->Repetitions(kRepetitions);
BENCHMARK(BM_GetDataText)->UseRealTime()->Repetitions(kRepetitions);
BENCHMARK(BM_GetDataParsed)->UseRealTime()->Repetitions(kRepetitions);
BENCHMARK(BM_GetDataSize)
    ->ArgName("settings")
    ->Arg(10)
    ->Arg(2000)
    ->UseRealTime()
    ->Repetitions(kSeriesRepetitions);

void RegisterClientSeries() {
  for (int clients : kClientCounts) {
    if (clients == 1) continue;  // the single round trips above
    int repetitions = clients == 20 ? kRepetitions : kSeriesRepetitions;
    benchmark::RegisterBenchmark("BM_RawRoundTrip", BM_RawRoundTrip)
        ->Threads(clients)
        ->UseRealTime()
        ->Repetitions(repetitions);
    benchmark::RegisterBenchmark("BM_GetDataText", BM_GetDataText)
        ->Threads(clients)
        ->UseRealTime()
        ->Repetitions(repetitions);
  }
}

BENCHMARK(BM_ServerMemory)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FirstAnswerWarm)
    ->Iterations(kFirstAnswers)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();
BENCHMARK(BM_FirstAnswerCold)
    ->Iterations(kFirstAnswers)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

std::string Threaded(const std::string& name, int threads) {
  std::string full = name;
  full += "/real_time";
  if (threads > 1) {
    full += "/threads:";
    full += std::to_string(threads);
  }
  return full;
}

void PrintRatios(const RatioReporter& reporter) {
  std::printf("\n");
  reporter.PrintTimeRatio("BM_GetDataText/real_time", "BM_RawRoundTrip/real_time");
  reporter.PrintTimeRatio("BM_GetDataParsed/real_time", "BM_RawRoundTrip/real_time");

  std::printf("\nclients  GetData calls/s  raw round trips/s  GetData / raw\n");
  for (int clients : kClientCounts) {
    const double calls = reporter.Rate(Threaded("BM_GetDataText", clients));
    const double raw = reporter.Rate(Threaded("BM_RawRoundTrip", clients));
    if (calls > 0 && raw > 0)
      std::printf("%7d  %15.0f  %17.0f  %12.0f %%\n", clients, calls, raw, 100 * calls / raw);
  }

  std::printf("\nsettings  GetData us  per setting ns\n");
  for (int settings : kSizes) {
    std::string name = settings == kSettings ? "BM_GetDataText" : "BM_GetDataSize/settings:";
    if (settings != kSettings) name += std::to_string(settings);
    const double time = reporter.Time(name + "/real_time");
    if (time > 0) std::printf("%8d  %10.1f  %14.1f\n", settings, time / 1000, time / settings);
  }

  const std::string memory = "BM_ServerMemory/iterations:1/real_time";
  std::printf(
      "\nserver memory per connection (%d connections): opened %.0f B, connected %.0f B, "
      "fetched %.0f B, fetched at rest %.0f B\n",
      kConnections, reporter.Counter(memory, "opened_B_per_conn"),
      reporter.Counter(memory, "connected_B_per_conn"),
      reporter.Counter(memory, "fetched_B_per_conn"),
      reporter.Counter(memory, "at_rest_B_per_conn"));

  const std::string first = "/iterations:" + std::to_string(kFirstAnswers) + "/manual_time";
  const double cold = reporter.Time("BM_FirstAnswerCold" + first);
  const double warm = reporter.Time("BM_FirstAnswerWarm" + first);
  // In the first answers' unit, milliseconds.
  if (cold > 0 && warm > 0)
    std::printf("first answer: cold start %.2f ms / running server %.2f ms = %.1f\n", cold, warm,
                cold / warm);
}

}  // namespace

int main(int argc, char** argv) {
  RegisterClientSeries();
  return RunWithRatios(argc, argv, PrintRatios);
}
