// A PPD replaced or deleted while the server runs: connections opened after
// the change get the model of the file as it is now, while one opened before
// keeps the model its settings were made with until it closes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "client/bidi_client.h"
#include "e2e_support.h"

namespace bidi::test {
namespace {

using bidi_client::Setting;

// The keys of the features data set of \p printer; nullopt when the call failed.
std::optional<std::vector<std::u16string>> FeatureKeys(bidi_client::Printer& printer) {
  if (!printer.Request(bidi_client::kDataSetFeatures)) return std::nullopt;
  auto features = printer.GetData(bidi_client::kDataSetFeatures);
  if (!features) return std::nullopt;
  std::vector<std::u16string> keys;
  for (const Setting& setting : *features) keys.push_back(setting.key);
  return keys;
}

TEST(FreshModel, NewConnectionsSeeTheChangedPPDOldOnesKeepTheirs) {
  const std::vector<std::u16string> both = {u"*PageSize", u"*MediaType"};
  struct Case {
    const char* what;
    std::function<void(const std::string& ppd)> change;
    std::optional<std::vector<std::u16string>> new_keys;
  };
  const Case cases[] = {
      {"replaced without the media type",
       [](const std::string& ppd) {
         std::string text;
         {
           std::ifstream in(ppd);
           for (std::string line; std::getline(in, line);)
             if (line.find("MediaType") == std::string::npos) text += line + "\n";
         }
         std::ofstream(ppd + ".new") << text;
         std::filesystem::rename(ppd + ".new", ppd);
       },
       std::vector<std::u16string>{u"*PageSize"}},
      {"deleted", [](const std::string& ppd) { std::filesystem::remove(ppd); }, std::nullopt},
  };
  for (const Case& c : cases) {
    bidi::test::ServerScratch scratch;
    scratch.UseConfig("[printer P]\nfeature Page Size = Letter\nfeature Media Type = Thick\n");
    const std::string ppd = scratch.CopyFixture("tests/fixtures/datasets/printer.ppd", "printer.ppd");
    HeldServer server(scratch);
    ASSERT_TRUE(server.serving());
    bidi_client::ClientOptions options;
    options.library_path = server.library();
    bidi_client::BiDiClient client(options);

    auto old_printer = client.Open(Wide(ppd), u"P");
    ASSERT_TRUE(old_printer) << c.what;
    EXPECT_EQ(FeatureKeys(*old_printer), both) << c.what;

    c.change(ppd);
    auto new_printer = client.Open(Wide(ppd), u"P");
    ASSERT_TRUE(new_printer) << c.what;
    EXPECT_EQ(FeatureKeys(*new_printer), c.new_keys) << c.what;
    EXPECT_EQ(FeatureKeys(*old_printer), both) << c.what << ": the old connection keeps its model";

    EXPECT_TRUE(old_printer->Close());
    EXPECT_TRUE(new_printer->Close());
    EXPECT_TRUE(server.AllDisconnected());
    EXPECT_EQ(server.Stop(), 0) << c.what;
  }
}

}  // namespace
}  // namespace bidi::test
