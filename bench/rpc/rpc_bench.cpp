// Round trips through the RPC runtime over its Unix socket beside a raw
// Unix-socket request/response of the same sizes, in the same process pair
// of threads, plus calls per second with 20 concurrent clients. Prints the
// runtime/raw ratios at the end.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <atomic>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/runtime_dir.h"
#include "platform/socket.h"
#include "ratio_reporter.h"
#include "raw_server.h"
#include "rpc/call.h"
#include "rpc/client.h"
#include "rpc/server.h"

namespace {

// Both servers live in one Fixture, built by whichever benchmark first asks for it and kept until
// the process exits. Each benchmark creates its own client before the timing loop, then repeats a
// request of kSmall bytes and waits for the complete answer. The operation number selects the
// answer size on the rpc side, and the first request byte does so on the raw side. RunWithRatios
// drives the run and calls PrintRatios last.
constexpr size_t kSmall = 100;
constexpr size_t kLarge = 65536;
constexpr const char* kRpcEndpoint = "bench-rpc";
constexpr const char* kRawEndpoint = "bench-raw";
constexpr rpc::SyntaxId kBenchSyntax{rpc::Uuid::FromString("9a3e1f52-0c4d-4e7b-8f61-2b5d7c9e0a13"), 1, 0};

// op 0 echoes the stub; op 1 answers 64 KiB.
rpc::Status EchoStub(rpc::Call& call) {
  call.Out().assign(call.In().begin(), call.In().end());
  return rpc::Status::kOk;
}
rpc::Status LargeStub(rpc::Call& call) {
  call.Out().assign(kLarge, std::byte{0x5a});
  return rpc::Status::kOk;
}
// The position in this table is the operation number that RpcRoundTrip passes, so reordering it
// changes what the benchmarks measure.
constexpr rpc::Procedure kProcedures[] = {EchoStub, LargeStub};

// Raw baseline: the client sends kSmall bytes whose first byte says which
// answer size it wants; the server thread answers with that many bytes.
void ServeRaw(int fd) {
  std::vector<std::byte> request(kSmall), response(kLarge, std::byte{0x5a});
  for (;;) {
    size_t have = 0;
    // A stream socket may deliver a request in pieces, say 60 bytes and then 40, so reading goes
    // on until all 100 are in. Anything but data ends this connection's thread.
    while (have < kSmall) {
      size_t n = 0;
      if (platform::Receive(fd, std::span(request).subspan(have), platform::kWaitForever, n) !=
          platform::ReceiveStatus::kData)
        return;
      have += n;
    }
    size_t size = request[0] == std::byte{1} ? kLarge : kSmall;
    if (!platform::SendAll(fd, std::span(response).first(size), platform::kWaitForever).ok()) return;
  }
}

struct Fixture {
  Fixture() {
    char dir[] = "/tmp/bidi-rpc-bench-XXXXXX";
    runtime_dir = ::mkdtemp(dir) ? dir : "";
    ::setenv("BIDI_RUNTIME_DIR", runtime_dir.c_str(), 1);
    if (server.UseUnixEndpoint(kRpcEndpoint) != rpc::Status::kOk ||
        server.RegisterInterface({kBenchSyntax, kProcedures, nullptr}) != rpc::Status::kOk)
      std::abort();
    listener = std::thread([this] { (void)server.Listen(20); });
    // Built here rather than as a plain member, so that the runtime directory variable is already
    // set when the socket path is chosen.
    raw.emplace(kRawEndpoint, [](int fd) { ServeRaw(fd); });
    if (raw->path().empty()) std::abort();
  }
  ~Fixture() {
    (void)server.StopListening();
    // The thread uses server, so it has to end before the members are destroyed; destroying a
    // joinable std::thread would also terminate the process.
    listener.join();
  }

  std::string runtime_dir;
  rpc::Server server;
  std::thread listener;
  std::optional<RawServer> raw;
};

Fixture* TheFixture() {
  // Initialisation of a local static is thread-safe: when 20 benchmark threads arrive together,
  // one builds the fixture and the others wait.
  static Fixture fixture;
  return &fixture;
}

void RawRoundTrip(benchmark::State& state, size_t response_size) {
  auto fd = platform::ConnectUnix(TheFixture()->raw->path());
  if (!fd) return state.SkipWithError("connect");
  std::vector<std::byte> request(kSmall), response(kLarge);
  // Has to agree with the test in ServeRaw. If the server sent 100 bytes where 65536 are expected,
  // the loop below would wait forever.
  request[0] = response_size == kLarge ? std::byte{1} : std::byte{0};
  for (auto _ : state) {
    if (!platform::SendAll(fd->get(), request, platform::kWaitForever).ok())
      return state.SkipWithError("send");
    size_t have = 0;
    while (have < response_size) {
      size_t n = 0;
      platform::Receive(fd->get(), std::span(response).subspan(have, response_size - have),
                        platform::kWaitForever, n);
      // n starts at 0 in each pass, so a receive that delivers nothing ends the benchmark instead
      // of looping.
      if (n == 0) return state.SkipWithError("receive");
      have += n;
    }
  }
}

void RpcRoundTrip(benchmark::State& state, uint16_t opnum) {
  TheFixture();
  rpc::Client client(kRpcEndpoint, kBenchSyntax);
  std::vector<std::byte> in(kSmall, std::byte{7}), out;
  for (auto _ : state) {
    if (client.Call(opnum, in, out) != rpc::Status::kOk) return state.SkipWithError("call");
  }
}

void BM_RawSmall(benchmark::State& state) { RawRoundTrip(state, kSmall); }
void BM_RpcSmall(benchmark::State& state) { RpcRoundTrip(state, 0); }
void BM_RawLarge(benchmark::State& state) { RawRoundTrip(state, kLarge); }
void BM_RpcLarge(benchmark::State& state) { RpcRoundTrip(state, 1); }
void BM_RpcConcurrent(benchmark::State& state) {
  RpcRoundTrip(state, 0);
  // Each thread reports its own iterations and the library sums them, so the rate covers all 20
  // clients together.
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RawSmall)->UseRealTime();
BENCHMARK(BM_RpcSmall)->UseRealTime();
BENCHMARK(BM_RawLarge)->UseRealTime();
BENCHMARK(BM_RpcLarge)->UseRealTime();
BENCHMARK(BM_RpcConcurrent)->Threads(20)->UseRealTime();

void PrintRatios(const RatioReporter& reporter) {
  // UseRealTime appends "/real_time" to the registered name, and the lookup needs the full name.
  reporter.PrintTimeRatio("BM_RpcSmall/real_time", "BM_RawSmall/real_time");
  reporter.PrintTimeRatio("BM_RpcLarge/real_time", "BM_RawLarge/real_time");
}

}  // namespace

int main(int argc, char** argv) { return RunWithRatios(argc, argv, PrintRatios); }
