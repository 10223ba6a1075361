// Device data sets end to end: a bidi-server child on the simulated device
// library, a printer description of our own, and the settings text that
// BiDiGetData returns for each data set.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "large_printer.h"
#include "server_process.h"
#include "support/source_tree.h"

namespace bidi::test {
namespace {

using bidi_interface::Message;
using bidi_interface::Op;

using bidi::test::Wide;

std::string ReadFixture(const std::string& relative) {
  return bidi::test::ReadFile(bidi::test::SourcePath("tests/fixtures/" + relative));
}

// The settings text of (key, value) pairs in order: key NUL value NUL NUL
// each, then a final NUL.
std::u16string SettingsText(const std::vector<std::pair<std::u16string, std::u16string>>& settings) {
  std::u16string text;
  for (const auto& [key, value] : settings) text += key + u'\0' + value + u'\0' + u'\0';
  return text + u'\0';
}

struct Data {
  int result = -1;
  std::optional<std::u16string> text;
};

class DataSetProcessTest : public ::testing::Test {
 protected:
  // Starts a server whose simulator reads \p config; the data-set PPD is in
  // the scratch directory (its cache file is written beside it).
  void Serve(const std::string& config, const std::string& ppd = ReadFixture("datasets/printer.ppd")) {
    ppd_path_ = Wide(scratch_.WriteFile("printer.ppd", ppd));
    scratch_.UseConfig(config);
    server_.emplace(scratch_.Start({scratch_.CopySim("libvxsim.so")}));
    ASSERT_TRUE(caller_.WaitUntilServing());
  }
  rpc::ContextHandle Open(const std::u16string& address, const std::u16string& vp = u"") {
    rpc::ContextHandle handle = caller_.Open(ppd_path_, address, vp);
    EXPECT_FALSE(handle.IsNull());
    return handle;
  }
  Data GetData(const rpc::ContextHandle& handle, std::int32_t mask) {
    Message out;
    Data data;
    if (caller_.Call(Op::kBiDiGetData, Message{{handle}, {}, {mask}, {}}, out) != rpc::Status::kOk) return data;
    data.result = out.longs.at(0);
    data.text = out.array;
    return data;
  }
  int Request(const rpc::ContextHandle& handle, std::int32_t mask) {
    Message out;
    return caller_.Call(Op::kBiDiRequest, Message{{handle}, {}, {mask}, {}}, out) == rpc::Status::kOk;
  }
  // Position of the first call of \p entry in the call log; -1 for none.
  int FirstCall(const std::string& entry) const {
    auto log = scratch_.CallLog();
    for (size_t i = 0; i < log.size(); ++i)
      if (log[i] == entry) return static_cast<int>(i);
    return -1;
  }

  ServerScratch scratch_;
  std::optional<platform::Process> server_;
  BiDiCaller caller_;
  std::u16string ppd_path_;
};

TEST_F(DataSetProcessTest, FeaturesMapDeviceKeysOntoPPDKeys) {
  Serve(
      "[printer P]\n"
      "feature Page Size = Letter\n"       // key with a space
      "feature Media Type = Thick\n"
      "feature Bogus Key = 1\n"            // no such PPD key: skipped
      "feature Media Type = Cardboard\n"   // not an option: refused, Thick stays
      "feature PageSize = A4\n"            // a later record replaces an earlier one
      "installable Optional Tray = Installed\n"
      "installable HardDisk = True\n");
  rpc::ContextHandle handle = Open(u"P");
  Data data = GetData(handle, 2);
  EXPECT_EQ(data.result, 1);
  // Key order is the order of the keys in the description.
  EXPECT_EQ(data.text, SettingsText({{u"*OptionalTray", u"Installed"},
                                     {u"*HardDisk", u"True"},
                                     {u"*PageSize", u"A4"},
                                     {u"*MediaType", u"Thick"}}));
  // Fetched once per connect: asking again reads nothing from the device.
  EXPECT_EQ(GetData(handle, 2).text, data.text);
  EXPECT_EQ(scratch_.CallsOf("VXServerGetFeaturesList"), 1);
  EXPECT_EQ(scratch_.CallsOf("VXServerFreeFeaturesList"), 1);
  EXPECT_EQ(scratch_.CallsOf("VXServerFreeInstallablesList"), 1);
  // The connection data set supplies no settings.
  EXPECT_EQ(GetData(handle, 1).result, 0);
}

TEST_F(DataSetProcessTest, RequestWithAFetchedBitDoesNothing) {
  Serve("[printer P]\nemail yes\nfeature Page Size = Letter\n");
  rpc::ContextHandle handle = Open(u"P");
  ASSERT_EQ(GetData(handle, 2).result, 1);

  // Bit 2 is fetched, so neither the request nor the wait fetches bit 4.
  EXPECT_TRUE(Request(handle, 6));
  Data both = GetData(handle, 6);
  EXPECT_EQ(both.result, 0);
  EXPECT_FALSE(both.text.has_value());
  EXPECT_EQ(scratch_.CallsOf("VXServerGetEMailNotifyInfo"), 0);

  // Asked for alone, bit 4 is fetched; then mask 6 has both data sets.
  EXPECT_EQ(GetData(handle, 4).text, SettingsText({{u"*BIDI_EmailReady", u"Yes"}}));
  EXPECT_EQ(GetData(handle, 6).text,
            SettingsText({{u"*PageSize", u"Letter"}, {u"*BIDI_EmailReady", u"Yes"}}));
  EXPECT_EQ(scratch_.CallsOf("VXServerGetFeaturesList"), 1);
  EXPECT_EQ(scratch_.CallsOf("VXServerGetEMailNotifyInfo"), 1);
}

TEST_F(DataSetProcessTest, TwoOperationsRunInTwoPasses) {
  // The features fetch is slow, so the second request is queued while the
  // first pass runs (it must not have ended before: bit 2 would be fetched).
  Serve("[printer P]\nemail yes\nfeature Page Size = Letter\nwait VXServerGetFeaturesList 1000\n");
  rpc::ContextHandle handle = Open(u"P");
  EXPECT_TRUE(Request(handle, 2));
  EXPECT_TRUE(Request(handle, 6));
  Data data = GetData(handle, 6);
  EXPECT_EQ(data.result, 1);
  EXPECT_EQ(data.text, SettingsText({{u"*PageSize", u"Letter"}, {u"*BIDI_EmailReady", u"Yes"}}));
  // The second pass ran only the e-mail routine, after the first pass.
  EXPECT_EQ(scratch_.CallsOf("VXServerGetFeaturesList"), 1);
  EXPECT_EQ(scratch_.CallsOf("VXServerGetEMailNotifyInfo"), 1);
  EXPECT_LT(FirstCall("VXServerFreeInstallablesList"), FirstCall("VXServerGetEMailNotifyInfo"));
}

TEST_F(DataSetProcessTest, MaskZeroWaitsForTheListToEmpty) {
  Serve("[printer P]\nfeature Page Size = Letter\nwait VXServerGetFeaturesList 300\n");
  rpc::ContextHandle handle = Open(u"P");
  EXPECT_TRUE(Request(handle, 2));
  Data data = GetData(handle, 0);
  EXPECT_EQ(data.result, 0);
  EXPECT_FALSE(data.text.has_value());
  // The queued fetch had finished when the wait returned.
  EXPECT_EQ(scratch_.CallsOf("VXServerFreeInstallablesList"), 1);
  EXPECT_EQ(GetData(handle, 2).result, 1);
  EXPECT_EQ(scratch_.CallsOf("VXServerGetFeaturesList"), 1);
}

TEST_F(DataSetProcessTest, DefaultsAlwaysCarryTheDirectorySettings) {
  Serve(
      "[printer P]\ndefault Media Type = Recycled\n"
      "[printer Q]\ndefault LDAP_server = ldap2\ndefault LDAP_enable = On\n");
  struct Case {
    std::u16string address;
    std::u16string text;
  } cases[] = {
      // Missing from the list: the description's values.
      {u"P", SettingsText({{u"*MediaType", u"Recycled"},
                           {u"*LDAP_server", u"ldap1"},
                           {u"*LDAP_port", u"389"},
                           {u"*LDAP_enable", u"Off"}})},
      // Reported by the device: the device's values.
      {u"Q", SettingsText({{u"*LDAP_server", u"ldap2"},
                           {u"*LDAP_port", u"389"},
                           {u"*LDAP_enable", u"On"}})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.address.begin(), c.address.end()));
    rpc::ContextHandle handle = Open(c.address);
    EXPECT_EQ(GetData(handle, 8).text, c.text);
    // Only the defaults data set supplied them.
    EXPECT_EQ(GetData(handle, 2).text, std::nullopt);
  }
}

TEST_F(DataSetProcessTest, EachDataSetKeepsItsOwnValueOfAKey) {
  Serve("[printer P]\nfeature Media Type = Thick\ndefault Media Type = Recycled\n");
  rpc::ContextHandle handle = Open(u"P");
  // Fetched in either order, the features still report their own value.
  ASSERT_EQ(GetData(handle, 8).result, 1);
  EXPECT_EQ(GetData(handle, 2).text, SettingsText({{u"*MediaType", u"Thick"}}));
  EXPECT_EQ(GetData(handle, 8).text, SettingsText({{u"*MediaType", u"Recycled"},
                                                   {u"*LDAP_server", u"ldap1"},
                                                   {u"*LDAP_port", u"389"},
                                                   {u"*LDAP_enable", u"Off"}}));
  EXPECT_EQ(GetData(handle, 10).text, GetData(handle, 8).text);
}

TEST_F(DataSetProcessTest, FailingInstallablesListFailsTheFeaturesUntilARetry) {
  Serve("[printer P]\nfeature Page Size = Letter\ninstallable Hard Disk = True\n"
        "fail VXServerGetInstallablesList 1\n");
  rpc::ContextHandle handle = Open(u"P");
  Data failed = GetData(handle, 2);
  EXPECT_EQ(failed.result, 0);
  EXPECT_FALSE(failed.text.has_value());
  // The features list was read and handed back all the same.
  EXPECT_EQ(scratch_.CallsOf("VXServerFreeFeaturesList"), 1);
  EXPECT_EQ(scratch_.CallsOf("VXServerFreeInstallablesList"), 0);
  // The connection data set was fetched by the attempt.
  EXPECT_EQ(caller_.LongCall(Op::kBiDiIsConnected, handle), 1);

  EXPECT_EQ(GetData(handle, 2).text, SettingsText({{u"*HardDisk", u"True"}, {u"*PageSize", u"Letter"}}));
  EXPECT_EQ(scratch_.CallsOf("VXServerGetFeaturesList"), 2);
  EXPECT_EQ(scratch_.CallsOf("VXServerConnect"), 1);
}

TEST_F(DataSetProcessTest, EMailReadiness) {
  Serve("[printer Ready]\nemail yes\n[printer NotReady]\nemail no\n"
        "[printer Flaky]\nemail yes\nfail VXServerGetEMailNotifyInfo 1\n");
  EXPECT_EQ(GetData(Open(u"Ready"), 4).text, SettingsText({{u"*BIDI_EmailReady", u"Yes"}}));
  EXPECT_EQ(GetData(Open(u"NotReady"), 4).text, SettingsText({{u"*BIDI_EmailReady", u"No"}}));

  // A failed call leaves bit 4 unfetched: a later request tries again.
  rpc::ContextHandle flaky = Open(u"Flaky");
  EXPECT_EQ(GetData(flaky, 4).result, 0);
  EXPECT_TRUE(Request(flaky, 4));
  EXPECT_EQ(GetData(flaky, 4).text, SettingsText({{u"*BIDI_EmailReady", u"Yes"}}));
  EXPECT_EQ(scratch_.CallsOf("VXServerGetEMailNotifyInfo"), 4);
}

TEST_F(DataSetProcessTest, VPAttributesOfTheSelector) {
  Serve("[printer P]\n[vp secure]\nvp1 Page Size = Letter\nvp1 Media Type = Thick\nvp2 Media Type = Recycled\n");
  rpc::ContextHandle secure = Open(u"P", u"secure");
  // Each list answers with its own value of a key both report; together the
  // second list's value wins.
  EXPECT_EQ(GetData(secure, 16).text, SettingsText({{u"*PageSize", u"Letter"}, {u"*MediaType", u"Thick"}}));
  EXPECT_EQ(GetData(secure, 32).text, SettingsText({{u"*MediaType", u"Recycled"}}));
  EXPECT_EQ(GetData(secure, 48).text, SettingsText({{u"*PageSize", u"Letter"}, {u"*MediaType", u"Recycled"}}));
  // One fetch marked both lists.
  EXPECT_EQ(scratch_.CallsOf("VXServerGetVPAttributes"), 1);
  EXPECT_EQ(scratch_.CallsOf("VXServerFreeVPAttributes"), 1);

  // A selector the device does not know: nothing, and the connection stays usable.
  rpc::ContextHandle other = Open(u"P", u"SECURE");
  EXPECT_EQ(GetData(other, 48).result, 0);
  EXPECT_EQ(caller_.LongCall(Op::kBiDiIsConnected, other), 1);
}

TEST_F(DataSetProcessTest, UnreachableDeviceIsNeverRetried) {
  Serve("[printer P]\nemail yes\n");
  rpc::ContextHandle handle = Open(u"192.0.2.200");
  for (std::int32_t mask : {2, 4, 8, 16, 63}) {
    EXPECT_TRUE(Request(handle, mask));
    EXPECT_EQ(GetData(handle, mask).result, 0);
  }
  EXPECT_EQ(caller_.LongCall(Op::kBiDiIsConnected, handle), 0);
  EXPECT_EQ(scratch_.CallsOf("VXServerConnect"), 1);
  EXPECT_EQ(scratch_.CallsOf("VXServerGetFeaturesList"), 0);
}

TEST_F(DataSetProcessTest, MissingDescriptionGivesEmptyDataSets) {
  Serve("[printer P]\nemail yes\nfeature Page Size = Letter\n");
  rpc::ContextHandle handle = caller_.Open(Wide(scratch_.dir() + "absent.ppd"), u"P");
  for (std::int32_t mask : {2, 4}) EXPECT_EQ(GetData(handle, mask).result, 0);
  // The data sets count as fetched, with no settings.
  EXPECT_EQ(scratch_.CallsOf("VXServerGetFeaturesList"), 1);
  EXPECT_EQ(scratch_.CallsOf("VXServerGetEMailNotifyInfo"), 1);
  EXPECT_EQ(GetData(handle, 2).result, 0);
  EXPECT_EQ(scratch_.CallsOf("VXServerGetFeaturesList"), 1);
}

TEST_F(DataSetProcessTest, LargeFeaturesDataSet) {
  const int keys = 200;
  LargePrinter large = MakeLargePrinter(keys, "Large");
  Serve(large.sim_section, large.ppd);
  Data data = GetData(Open(u"Large"), 2);
  ASSERT_EQ(data.result, 1);
  ASSERT_TRUE(data.text.has_value());
  std::vector<std::pair<std::u16string, std::u16string>> expected;
  for (int i = 1; i <= keys; ++i) expected.push_back({Wide("*Option" + std::to_string(i)), u"High"});
  EXPECT_EQ(data.text, SettingsText(expected));
}

TEST_F(DataSetProcessTest, SettingTextsLongerThanUsual) {
  // Keywords of the longest length a PPD allows: each setting's text is far
  // longer than most, so the settings text grows while it is written.
  const std::string name(39, 'K'), option(40, 'V');
  std::string ppd =
      "*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n*LanguageVersion: English\n"
      "*LanguageEncoding: ISOLatin1\n*ModelName: \"Long Names\"\n";
  std::string config = "[printer P]\n";
  std::vector<std::pair<std::u16string, std::u16string>> expected;
  for (char tail : {'A', 'B', 'C'}) {
    const std::string key = name + tail;
    ppd += "*OpenUI *" + key + ": PickOne\n*Default" + key + ": Short\n*" + key + " Short: \"\"\n*" +
           key + " " + option + ": \"\"\n*CloseUI: *" + key + "\n";
    config += "feature " + key + " = " + option + "\n";
    expected.push_back({Wide("*" + key), Wide(option)});
  }
  Serve(config, ppd);
  EXPECT_EQ(GetData(Open(u"P"), 2).text, SettingsText(expected));
}

}  // namespace
}  // namespace bidi::test
