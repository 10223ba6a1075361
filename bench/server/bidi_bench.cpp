// bidi-server on the simulated device library, called through BiDiClient:
//  - BiDiGetData of a 200-setting features data set that is already fetched,
//    as text and parsed into settings, beside a raw Unix-socket round trip
//    moving the same request and response stub sizes;
//  - calls per second with 20 client threads, each on its own client and
//    connection (beside 20 raw threads);
//  - the server's resident memory (VmRSS) with 1,000 connections opened,
//    then connected, then holding the fetched data set.
// Prints the ratios against the raw round trips at the end.
#include <benchmark/benchmark.h>

#include <atomic>
#include <climits>
#include <cstdio>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "client/bidi_client.h"
#include "large_printer.h"
#include "platform/runtime_dir.h"
#include "platform/socket.h"
#include "ratio_reporter.h"
#include "raw_server.h"
#include "server_process.h"

namespace {

using bidi_client::BiDiClient;
using bidi_client::Printer;

constexpr int kSettings = 200;
constexpr int kConnections = 1000;
constexpr const char* kAddress = "Large";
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
long ResidentKiB(int pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.starts_with("VmRSS:")) return std::stol(line.substr(6));
  return 0;
}

std::u16string Wide(const std::string& text) { return std::u16string(text.begin(), text.end()); }

// One server for the whole run, a client keeping it alive, and the raw
// baseline server.
struct Fixture {
  Fixture() {
    servertest::LargePrinter large = servertest::MakeLargePrinter(kSettings, kAddress);
    ppd = Wide(scratch.WriteFile("large.ppd", large.ppd));
    scratch.UseConfig(large.sim_section);
    library = scratch.CopySim("libvxsim.so");
    // The production watchdog intervals (longer values are capped to them).
    server.emplace(scratch.Start({library}, UINT32_MAX, UINT32_MAX));
    drain = std::thread([this] {
      while (server->ReadLine()) {
      }
    });
    if (!servertest::BiDiCaller().WaitUntilServing()) Fail("the server does not answer");
    keeper = NewClient();
    keeper->SetKeepAlive(true);
    auto opened = keeper->Open(ppd, Wide(kAddress));
    if (!opened) Fail("cannot open a connection: " + opened.error().Message());
    printer.emplace(std::move(opened).value());
    auto text = printer->GetDataText(bidi_client::kDataSetFeatures);
    if (!text) Fail("no features: " + text.error().Message());
    // count, referent, max count, the units padded to 4, the result.
    response_stub = 12 + (text->size() * 2 + 3) / 4 * 4 + 4;

    raw.emplace(kRawEndpoint, [size = response_stub](int fd) { ServeRaw(fd, size); });
    if (raw->path().empty()) Fail("cannot listen for the raw round trips");
    std::printf("GetData answer: %zu settings, request stub %zu bytes, response stub %zu bytes\n",
                static_cast<size_t>(kSettings), kRequestStub, response_stub);
  }
  ~Fixture() {
    raw.reset();
    printer.reset();
    keeper.reset();
    server->Kill();
    drain.join();
  }
  [[noreturn]] static void Fail(const std::string& why) {
    std::fprintf(stderr, "bidi_bench: %s\n", why.c_str());
    std::exit(1);
  }
  std::unique_ptr<BiDiClient> NewClient() const {
    bidi_client::ClientOptions options;
    options.library_path = library;
    return std::make_unique<BiDiClient>(options);
  }

  servertest::ServerScratch scratch;
  std::u16string ppd;
  std::string library;
  std::optional<platform::Process> server;
  std::thread drain;
  std::unique_ptr<BiDiClient> keeper;
  std::optional<Printer> printer;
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

// Each thread on a client and connection of its own, the data set fetched
// before the timing starts.
template <bool kParsed>
void GetDataLoop(benchmark::State& state) {
  Fixture& fixture = TheFixture();
  std::unique_ptr<BiDiClient> client = fixture.NewClient();
  auto printer = client->Open(fixture.ppd, Wide(kAddress));
  if (!printer || !printer->GetDataText(bidi_client::kDataSetFeatures))
    return state.SkipWithError("open");
  for (auto _ : state) {
    bool ok = kParsed ? printer->GetData(bidi_client::kDataSetFeatures).ok()
                      : printer->GetDataText(bidi_client::kDataSetFeatures).ok();
    if (!ok) return state.SkipWithError("GetData");
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_GetDataText(benchmark::State& state) { GetDataLoop<false>(state); }
void BM_GetDataParsed(benchmark::State& state) { GetDataLoop<true>(state); }

// Resident memory of the server with kConnections connections: opened,
// then connected to the device, then with the features data set fetched.
void BM_ServerMemory(benchmark::State& state) {
  Fixture& fixture = TheFixture();
  int pid = fixture.server->id();
  for (auto _ : state) {
    std::unique_ptr<BiDiClient> client = fixture.NewClient();
    std::vector<Printer> printers;
    printers.reserve(kConnections);
    long base = ResidentKiB(pid);
    for (int i = 0; i < kConnections; ++i) {
      auto printer = client->Open(fixture.ppd, Wide(kAddress));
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
    auto per_connection = [base](long kib) { return (kib - base) * 1024.0 / kConnections; };
    state.counters["base_KiB"] = static_cast<double>(base);
    state.counters["opened_KiB"] = static_cast<double>(opened);
    state.counters["connected_KiB"] = static_cast<double>(connected);
    state.counters["fetched_KiB"] = static_cast<double>(fetched);
    state.counters["opened_B_per_conn"] = per_connection(opened);
    state.counters["connected_B_per_conn"] = per_connection(connected);
    state.counters["fetched_B_per_conn"] = per_connection(fetched);
  }
}

// Repeated, and the fastest repetition used for the ratios: the machine is
// shared and noisy.
constexpr int kRepetitions = 5;
BENCHMARK(BM_RawRoundTrip)->UseRealTime()->Repetitions(kRepetitions);
BENCHMARK(BM_GetDataText)->UseRealTime()->Repetitions(kRepetitions);
BENCHMARK(BM_GetDataParsed)->UseRealTime()->Repetitions(kRepetitions);
BENCHMARK(BM_RawRoundTrip)->Threads(20)->UseRealTime()->Repetitions(kRepetitions);
BENCHMARK(BM_GetDataText)->Threads(20)->UseRealTime()->Repetitions(kRepetitions);
BENCHMARK(BM_ServerMemory)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void PrintRatios(const RatioReporter& reporter) {
  reporter.PrintTimeRatio("BM_GetDataText/real_time", "BM_RawRoundTrip/real_time");
  reporter.PrintTimeRatio("BM_GetDataParsed/real_time", "BM_RawRoundTrip/real_time");
  const double calls = reporter.Rate("BM_GetDataText/real_time/threads:20");
  const double raw = reporter.Rate("BM_RawRoundTrip/real_time/threads:20");
  if (calls > 0 && raw > 0)
    std::printf("20 threads: %.0f GetData calls/s, %.0f raw round trips/s, raw / GetData = %.2f\n",
                calls, raw, raw / calls);
}

}  // namespace

int main(int argc, char** argv) { return RunWithRatios(argc, argv, PrintRatios); }
