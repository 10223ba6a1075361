// The server under a long churn: twenty clients opening, fetching and
// closing, client processes SIGKILLed in the middle of a call, and the server
// itself SIGKILLed once and started again. No call fails except those the
// kills cut; afterwards the server's threads and descriptors are back where
// they were after warm-up and its resident memory (outside a sanitizer's
// shadow) within 10 % of it.
// Runs 60 s; `e2e_soak_test --seconds=N` runs longer.
#include <dirent.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "client/bidi_client.h"
#include "e2e_support.h"
#include "support/child_process.h"

namespace bidi::test {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;
using std::chrono::steady_clock;

int g_seconds = 60;

struct Usage {
  long threads = -1;
  long fds = -1;
  long rss_kib = -1;
};

// AddressSanitizer's shadow memory on x86-64: it keeps the pages it touched
// for stacks of threads long gone, which is not memory of the server's own.
constexpr unsigned long long kShadowBegin = 0x7fff8000ULL, kShadowEnd = 0x10007fff8000ULL;

// Resident KiB of the mappings of \p pid outside the sanitizer's shadow.
long ResidentKib(const std::string& proc) {
  std::ifstream smaps(proc + "/smaps");
  long total = 0;
  bool shadow = false;
  for (std::string line; std::getline(smaps, line);) {
    unsigned long long begin = 0, end = 0;
    if (std::sscanf(line.c_str(), "%llx-%llx ", &begin, &end) == 2 && line.find(' ') > line.find('-')) {
      shadow = begin >= kShadowBegin && end <= kShadowEnd;
    } else if (line.rfind("Rss:", 0) == 0 && !shadow) {
      total += std::atol(line.c_str() + 4);
    }
  }
  return total;
}

Usage UsageOf(int pid) {
  Usage usage;
  const std::string proc = "/proc/" + std::to_string(pid);
  std::ifstream status(proc + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("Threads:", 0) == 0) usage.threads = std::atol(line.c_str() + 8);
  usage.rss_kib = ResidentKib(proc);
  if (DIR* dir = opendir((proc + "/fd").c_str())) {
    usage.fds = 0;
    while (const dirent* entry = readdir(dir))
      if (entry->d_name[0] != '.') ++usage.fds;
    closedir(dir);
  }
  return usage;
}

class SoakTest : public ::testing::Test {
 protected:
  SoakTest() {
    scratch_.UseConfig(
        "[printer P0]\nfeature Page Size = Letter\nfeature Media Type = Plain\n"
        "[printer P1]\nfeature Page Size = A4\nfeature Media Type = Thick\n"
        "[printer Doomed]\nfeature Page Size = A4\nwait VXServerGetFeaturesList 400\n");
    ppd_ = scratch_.CopyFixture("tests/fixtures/datasets/printer.ppd", "printer.ppd");
  }

  void StartServer() {
    // Devices a killed server left connected stay so in the call log.
    left_connected_ = scratch_.CallsOf("VXServerConnect") - scratch_.CallsOf("VXServerDisconnect");
    server_.emplace(scratch_);
    ASSERT_TRUE(server_->serving());
    ++generation_;
  }

  // One client's loop until stop_: open, fetch, close. A failure counts only
  // when no server kill could have cut it (the client was made after the
  // last restart and no kill is under way).
  void Churn(int index) {
    const std::u16string address = index % 2 == 0 ? u"P0" : u"P1";
    const std::u16string page = index % 2 == 0 ? u"Letter" : u"A4";
    std::unique_ptr<bidi_client::BiDiClient> client;
    int made_in = -1;
    while (!stop_) {
      if (!client) {
        bidi_client::ClientOptions options;
        options.library_path = server_library_;
        made_in = generation_;
        client = std::make_unique<bidi_client::BiDiClient>(options);
      }
      bool ok = false;
      if (auto printer = client->Open(Wide(ppd_), address)) {
        auto features = printer->GetData(bidi_client::kDataSetFeatures);
        ok = features && !features->empty() && features->front().value == page && printer->Close();
      }
      ++calls_;
      if (ok) continue;
      if (restarting_ || made_in != generation_) {
        ++cut_;
      } else {
        ++failures_;
        ADD_FAILURE() << "client " << index << " failed";
      }
      client.reset();
      std::this_thread::sleep_for(milliseconds(20));
    }
  }

  // A client process that opens a connection to the slow printer and is
  // SIGKILLed while it waits for the fetch.
  void KillAClientMidCall(std::mt19937& random) {
    std::string line;
    auto doomed = bidi::test::StartAndHear(DOOMED_CLIENT_PATH, {server_library_, ppd_, "Doomed", "2"}, line);
    ASSERT_TRUE(doomed);
    if (line == "open") std::this_thread::sleep_for(milliseconds(50 + random() % 300));
    doomed->Kill();
    (void)doomed->Wait();
    ++killed_;
  }

  // Churns with twenty clients until \p until, killing a client process now
  // and then, and the server once at \p server_kill_at when given.
  void Run(steady_clock::time_point until, std::optional<steady_clock::time_point> server_kill_at) {
    stop_ = false;
    std::vector<std::thread> threads;
    for (int i = 0; i < 20; ++i) threads.emplace_back([this, i] { Churn(i); });
    std::mt19937 random(20);
    while (steady_clock::now() < until) {
      KillAClientMidCall(random);
      if (server_kill_at && steady_clock::now() >= *server_kill_at) {
        restarting_ = true;
        server_->Kill();
        StartServer();
        restarting_ = false;
        server_kill_at.reset();
      }
      std::this_thread::sleep_for(milliseconds(200));
    }
    stop_ = true;
    for (std::thread& thread : threads) thread.join();
  }

  // The server's usage once every connection is closed and swept; resident
  // memory is the lowest of ten looks 100 ms apart, so that a look taken
  // just before a sweep gave the free pages back does not count.
  Usage Settled() {
    EXPECT_TRUE(WaitFor([this] {
      return scratch_.CallsOf("VXServerConnect") - scratch_.CallsOf("VXServerDisconnect") == left_connected_;
    }));
    std::this_thread::sleep_for(milliseconds(500));
    Usage usage = UsageOf(server_->pid());
    for (int look = 1; look < 10; ++look) {
      std::this_thread::sleep_for(milliseconds(100));
      usage.rss_kib = std::min(usage.rss_kib, UsageOf(server_->pid()).rss_kib);
    }
    return usage;
  }

  bidi::test::ServerScratch scratch_;
  std::string ppd_;
  std::string server_library_;
  std::optional<HeldServer> server_;
  int left_connected_ = 0;
  std::atomic<int> generation_{0};
  std::atomic<bool> restarting_{false};
  std::atomic<bool> stop_{false};
  std::atomic<int> calls_{0}, cut_{0}, failures_{0}, killed_{0};
};

TEST_F(SoakTest, ChurnWithKilledClientsAndOneKilledServer) {
  StartServer();
  server_library_ = server_->library();
  const auto start = steady_clock::now();
  const auto total = seconds(g_seconds);

  // First stretch: the server is killed in the middle of it.
  Run(start + total / 4, start + total / 8);
  ASSERT_FALSE(HasFailure());
  // Warm-up on the new server as long as the measured stretch: the
  // allocator's caches fill with the throughput, not with time.
  Run(steady_clock::now() + total * 3 / 8, std::nullopt);
  const Usage warm = Settled();
  Run(start + total, std::nullopt);
  const Usage after = Settled();

  std::printf("calls %d, cut by the server kill %d, client processes killed %d\n", calls_.load(), cut_.load(),
              killed_.load());
  std::printf("threads %ld -> %ld, fds %ld -> %ld, rss %ld KiB -> %ld KiB\n", warm.threads, after.threads,
              warm.fds, after.fds, warm.rss_kib, after.rss_kib);
  EXPECT_EQ(failures_.load(), 0);
  EXPECT_GT(killed_.load(), 0);
  EXPECT_EQ(after.threads, warm.threads);
  EXPECT_EQ(after.fds, warm.fds);
  EXPECT_LE(after.rss_kib * 10, warm.rss_kib * 11) << "resident memory grew by more than 10 %";
  EXPECT_EQ(server_->Stop(), 0);
}

}  // namespace
}  // namespace bidi::test

int main(int argc, char** argv) {
  // A sanitizer's quarantine and free lists would keep freed memory and read
  // as growth: the servers started by the test keep a small quarantine and
  // give free pages back soon.
  const char* options = std::getenv("ASAN_OPTIONS");
  setenv("ASAN_OPTIONS",
         (std::string(options ? options : "") + ":quarantine_size_mb=16:allocator_release_to_os_interval_ms=100")
             .c_str(),
         1);
  ::testing::InitGoogleTest(&argc, argv);
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument.rfind("--seconds=", 0) == 0) bidi::test::g_seconds = std::max(6, std::atoi(argument.c_str() + 10));
  }
  return RUN_ALL_TESTS();
}
