// The server when a PPD, a file it includes or its cache file is no regular
// file: a FIFO, a directory, a device or a dangling symlink. More such calls
// run at once than the server has call slots; each must answer within a
// bound, and another client must be served meanwhile.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <optional>
#include <string>
#include <vector>

#include "client/bidi_client.h"
#include "e2e_support.h"

namespace bidi::test {
namespace {

namespace fs = std::filesystem;
using bidi_client::BiDiClient;
using bidi_client::Setting;

constexpr char kConfig[] =
    "[printer Printer.Example]\nfeature Page Size = Letter\nfeature Media Type = Thick\n";
const std::vector<Setting> kFeatures = {{u"*PageSize", u"Letter"}, {u"*MediaType", u"Thick"}};
// Far above a refused open, far below "forever".
constexpr auto kBound = std::chrono::seconds(20);

enum class Kind { kFifo, kDirectory, kDevice, kDangling };
enum class Place { kPpd, kInclude, kCache };

void MakeSpecial(Kind kind, const fs::path& path) {
  switch (kind) {
    case Kind::kFifo:
      ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
      break;
    case Kind::kDirectory:
      fs::create_directory(path);
      break;
    case Kind::kDevice:
      fs::create_symlink("/dev/zero", path);
      break;
    case Kind::kDangling:
      fs::create_symlink(path.string() + ".nowhere", path);
      break;
  }
}

struct Case {
  std::string name;
  Place place;
  std::u16string ppd;
};

class SpecialFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    scratch_.UseConfig(kConfig);
    good_ = scratch_.CopyFixture("tests/fixtures/datasets/printer.ppd", "printer.ppd");
    server_.emplace(scratch_);
    ASSERT_TRUE(server_->serving());
    bidi_client::ClientOptions options;
    options.library_path = server_->library();
    client_ = std::make_unique<BiDiClient>(options);
  }

  // The PPD whose \p place is a special file of \p kind.
  Case Prepare(Kind kind, Place place, int index) {
    const std::string stem = scratch_.dir() + "case" + std::to_string(index);
    const fs::path ppd = stem + ".ppd";
    switch (place) {
      case Place::kPpd:
        MakeSpecial(kind, ppd);
        break;
      case Place::kInclude:
        fs::copy_file(good_, ppd);
        std::ofstream(ppd, std::ios::app) << "*Include: \"case" << index << ".part\"\n";
        MakeSpecial(kind, stem + ".part");
        break;
      case Place::kCache:
        fs::copy_file(good_, ppd);
        MakeSpecial(kind, stem + ".PBJ");
        break;
    }
    return {"case" + std::to_string(index), place, Wide(ppd.string())};
  }

  // Opens \p ppd and fetches the features data set.
  bidi_client::Result<std::vector<Setting>> Features(const std::u16string& ppd) {
    auto printer = client_->Open(ppd, u"Printer.Example");
    if (!printer) return printer.error();
    return printer->GetData(bidi_client::kDataSetFeatures);
  }

  bidi::test::ServerScratch scratch_;
  std::string good_;
  std::optional<HeldServer> server_;
  std::unique_ptr<BiDiClient> client_;
};

TEST_F(SpecialFilesTest, EachCallAnswersInTimeWhileOthersAreServed) {
  std::vector<Case> cases;
  for (int round = 0; round < 2; ++round) {
    for (Place place : {Place::kPpd, Place::kInclude, Place::kCache}) {
      for (Kind kind : {Kind::kFifo, Kind::kDirectory, Kind::kDevice, Kind::kDangling})
        cases.push_back(Prepare(kind, place, static_cast<int>(cases.size())));
    }
  }
  const auto deadline = std::chrono::steady_clock::now() + kBound;
  std::vector<std::future<bidi_client::Result<std::vector<Setting>>>> calls;
  // Destroyed before the calls: a server stuck in a call would never stop,
  // and only killing it frees its callers.
  struct KillOnFailure {
    std::optional<HeldServer>& server;
    ~KillOnFailure() {
      if (::testing::Test::HasFailure()) server.reset();
    }
  } kill_on_failure{server_};
  for (const Case& c : cases)
    calls.push_back(std::async(std::launch::async, [this, ppd = c.ppd] { return Features(ppd); }));
  auto served = std::async(std::launch::async, [this] { return Features(Wide(good_)); });
  ASSERT_EQ(served.wait_until(deadline), std::future_status::ready);
  auto good = served.get();
  ASSERT_TRUE(good) << good.error().Message();
  EXPECT_EQ(*good, kFeatures);

  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    ASSERT_EQ(calls[i].wait_until(deadline), std::future_status::ready);
    auto answer = calls[i].get();
    if (cases[i].place == Place::kPpd) {
      // No model without a PPD: the call still answers, with nothing.
      EXPECT_EQ(answer.error(), bidi_client::Error::kAnsweredZero) << answer.error().Message();
    } else {
      // A refused include or cache file costs only itself.
      ASSERT_TRUE(answer) << answer.error().Message();
      EXPECT_EQ(*answer, kFeatures);
    }
  }
  EXPECT_EQ(server_->Stop(), 0);
}

}  // namespace
}  // namespace bidi::test
