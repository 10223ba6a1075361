// Device lists applied to the option model of a real printer description:
// key lookup, records the configuration refuses, and records a library left
// without terminators.
#include "connection/device_list.h"

#include <gtest/gtest.h>

#include <string>

#include "config/cfg_settings_manager.h"
#include "connection/bidi_connection.h"
#include "connection_fixture.h"
#include "store/str_soup.h"
#include "vxdevice/vxdevice.h"

namespace {

using bidi::test::ConnectionFixture;

// A record whose fields hold \p key and \p value, terminated.
VXKeyVal Record(std::u16string_view key, std::u16string_view value) {
  // copy() writes no terminator, so the end mark has to come from the record's initial contents.
  // The limit of one less than the field size keeps the last unit free for it, and longer text is
  // cut there.
  VXKeyVal record;
  key.copy(record.key, kVXKeyChars - 1);
  value.copy(record.value, kVXValueChars - 1);
  return record;
}

// (key text, value text) of every setting of \p cache, in key order.
std::vector<std::pair<std::u16string, std::u16string>> Texts(const KVCache& cache, CBaseSoup* soup) {
  // Slots are numbers that mean something only in the soup that issued them, so the soup passed in
  // must be the one the cache was filled from. A setting without value text is reported as an
  // empty string.
  std::vector<std::pair<std::u16string, std::u16string>> texts;
  for (const auto& [slot, proxy] : cache) {
    const CKeySetting* setting = proxy.GetSetting();
    const char16_t* value = soup->GetString(setting->GetValueSlot());
    texts.emplace_back(soup->GetString(slot), value ? value : u"");
  }
  return texts;
}

// The keyword is the device key with its spaces removed and a '*' in front, so " Input  Slot "
// becomes "*InputSlot". A key of spaces alone still yields "*", while an empty key, like a null
// soup, yields -1.
TEST(LookupDeviceKey, NamesThePPDKeyword) {
  CStrSoupTmplt<LessSensitive> soup;
  struct Case {
    std::u16string device_key;
    const char16_t* keyword;  // null: no slot
  } cases[] = {
      {u"Media Type", u"*MediaType"},
      {u" Input  Slot ", u"*InputSlot"},
      {u"PageSize", u"*PageSize"},
      {u"\tTab", u"*\tTab"},  // only spaces are removed
      {u"   ", u"*"},
      {u"", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.device_key.begin(), c.device_key.end()));
    SoupSlotID slot = LookupDeviceKey(&soup, c.device_key);
    if (c.keyword == nullptr) {
      EXPECT_EQ(slot, -1);
      continue;
    }
    ASSERT_GE(slot, 0);
    EXPECT_EQ(std::u16string(soup.GetString(slot)), c.keyword);
    // Asking again must return the same slot, so a keyword is not added to the soup twice.
    EXPECT_EQ(LookupDeviceKey(&soup, c.device_key), slot);
  }
  EXPECT_EQ(LookupDeviceKey(nullptr, u"Media Type"), -1);
}

class DeviceListTest : public ConnectionFixture {};

TEST_F(DeviceListTest, AcceptedRecordsBecomeSettings) {
  CBiDiConnection connection(host(), CopyFixturePPD("datasets/printer.ppd").c_str(), u"P", u"");
  // The records go into the list by address, so the array is declared first and outlives the list.
  VXKeyVal records[] = {
      Record(u"Media Type", u"Thick"),
      Record(u"Unknown Key", u"1"),       // not a key of the description
      Record(u"Page Size", u"Tabloid"),   // not an option of the key
      Record(u"HardDisk", u"True"),
      Record(u"Hard Disk", u"False"),     // replaces the record before
  };
  VXObList list;
  for (VXKeyVal& record : records) list.AddTail(&record);
  list.AddTail(nullptr);  // skipped
  KVCache output;
  // Refused records do not fail the call, which returns 1 although two of the five are dropped.
  // "HardDisk" and "Hard Disk" both turn into "*HardDisk", so the later False wins and two
  // settings remain.
  EXPECT_EQ(ApplyDeviceList(connection.Configuration(), &output, &list), 1);

  // The output holds slots of the configuration's soup, so reading them as text needs that
  // configuration. It stays acquired until the last use of the soup and is then released under the
  // same path.
  CfgSettings* configuration = AcquireConfiguration(connection.DescriptionPath());
  ASSERT_NE(configuration, nullptr);
  CBaseSoup* soup = configuration->GetSoup();
  EXPECT_EQ(Texts(output, soup),
            (std::vector<std::pair<std::u16string, std::u16string>>{{u"*HardDisk", u"False"},
                                                                    {u"*MediaType", u"Thick"}}));
  // The unknown key's keyword was still added to the soup.
  EXPECT_GE(soup->Find(u"*UnknownKey"), 0);
  ReleaseConfiguration(connection.DescriptionPath(), configuration);
}

TEST_F(DeviceListTest, PropertiesAreAddedWhateverTheListHolds) {
  CBiDiConnection connection(host(), CopyFixturePPD("datasets/printer.ppd").c_str(), u"P", u"");
  VXKeyVal port = Record(u"LDAP_port", u"636");
  VXObList list;
  list.AddTail(&port);
  KVCache output;
  // Only the port is in the list; the server and enable settings come in through the
  // kDirectoryServiceProperties argument. The expected order follows the slots and is not
  // alphabetical, as server comes before port.
  EXPECT_EQ(ApplyDeviceList(connection.Configuration(), &output, &list, kDirectoryServiceProperties), 1);
  CfgSettings* configuration = AcquireConfiguration(connection.DescriptionPath());
  ASSERT_NE(configuration, nullptr);
  EXPECT_EQ(Texts(output, configuration->GetSoup()),
            (std::vector<std::pair<std::u16string, std::u16string>>{
                {u"*LDAP_server", u"ldap1"}, {u"*LDAP_port", u"636"}, {u"*LDAP_enable", u"Off"}}));
  ReleaseConfiguration(connection.DescriptionPath(), configuration);
}

TEST_F(DeviceListTest, UnterminatedFieldsAreSkipped) {
  CBiDiConnection connection(host(), CopyFixturePPD("datasets/printer.ppd").c_str(), u"P", u"");
  VXKeyVal long_key = Record(u"", u"Thick");
  // Filling the whole array overwrites the unit that Record leaves for the terminator. The other
  // field of each record keeps text that AcceptedRecordsBecomeSettings shows to be valid, and the
  // call still returns 1 with nothing stored.
  std::fill(std::begin(long_key.key), std::end(long_key.key), u'M');
  VXKeyVal long_value = Record(u"Media Type", u"");
  std::fill(std::begin(long_value.value), std::end(long_value.value), u'T');
  VXObList list;
  list.AddTail(&long_key);
  list.AddTail(&long_value);
  KVCache output;
  EXPECT_EQ(ApplyDeviceList(connection.Configuration(), &output, &list), 1);
  EXPECT_EQ(output.size(), 0u);
}

TEST_F(DeviceListTest, NothingWithoutAConfigurationOrList) {
  VXObList list;
  KVCache output;
  // This connection does have a description, despite its name; what is missing is the list in the
  // first call and the output in the second.
  CBiDiConnection missing(host(), CopyFixturePPD("datasets/printer.ppd").c_str(), u"P", u"");
  EXPECT_EQ(ApplyDeviceList(missing.Configuration(), &output, nullptr), 0);
  EXPECT_EQ(ApplyDeviceList(missing.Configuration(), nullptr, &list), 0);
  // A null description path leaves no configuration to apply to. The result is then 0 and the
  // output stays empty even though the directory service properties are asked for.
  CBiDiConnection no_path(host(), nullptr, u"P", u"");
  EXPECT_EQ(ApplyDeviceList(no_path.Configuration(), &output, &list, kDirectoryServiceProperties), 0);
  EXPECT_EQ(output.size(), 0u);
}

}  // namespace
