// Configurations built from small PPDs through the real parser: the cache
// file written and reused, rebuilt when stale or corrupt, and the resolved
// constraints stored in slots 11 and 12.
#include "config/cfg_settings.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "config/constraint_list.h"
#include "ppd/file_io_plugin.h"
#include "store/little_endian.h"
#include "store/str_soup.h"
#include "support/scratch_dir.h"

namespace {

using bidi::test::ScratchDir;

// Three keys, each with a default and with 3, 2 and 2 options. Tests below count on this: the
// option count of *Duplex and the 12 bytes of slot 7 change when a key or option is added.
const char kHead[] =
    "*PPD-Adobe: \"4.3\"\n"
    "*LanguageVersion: English\n"
    "*OpenUI *Duplex/Two-Sided: PickOne\n"
    "*DefaultDuplex: None\n"
    "*Duplex None/Off: \"\"\n"
    "*Duplex DuplexNoTumble/Long Edge: \"\"\n"
    "*Duplex DuplexTumble/Short Edge: \"\"\n"
    "*CloseUI: *Duplex\n"
    "*OpenUI *InputSlot: PickOne\n"
    "*DefaultInputSlot: Auto\n"
    "*InputSlot Auto: \"\"\n"
    "*InputSlot Envelope: \"\"\n"
    "*CloseUI: *InputSlot\n"
    "*OpenUI *OutputBin: PickOne\n"
    "*DefaultOutputBin: Upper\n"
    "*OutputBin Upper: \"\"\n"
    "*OutputBin Lower: \"\"\n"
    "*CloseUI: *OutputBin\n";

// The default is a parameter because constraint resolution treats the default option differently
// from the others.
std::string Collate(const char* default_choice) {
  return std::string("*OpenUI *Collate: Boolean\n*DefaultCollate: ") + default_choice +
         "\n*Collate True: \"\"\n*Collate False: \"\"\n*CloseUI: *Collate\n";
}

// Configurations made here share one directory and one cache file. Each Make starts with nothing
// loaded, so a second one finds the file the first wrote, which the tests use to compare loading
// from the cache with parsing.
class CfgSettingsTest : public testing::Test {
 protected:
  CfgSettingsTest() : cache_plugin_(dir_.WidePath("X.PBJ").c_str()) {}

  std::unique_ptr<CfgSettings> Make() {
    const std::u16string path = dir_.WidePath("X.ppd");
    return std::make_unique<CfgSettings>(path.c_str(), nullptr, &cache_plugin_, nullptr, nullptr, nullptr);
  }

  // The constraints stored in \p slot as "key option -> key option" lines.
  static std::vector<std::string> Constraints(CfgSettings& configuration, uint32_t slot) {
    std::vector<std::string> lines;
    CBaseSoup* soup = configuration.GetSoup();
    const std::span<const uint8_t> block = configuration.GetBlock(slot);
    // Returns no lines when nothing was loaded, which looks the same as a block without
    // constraints. Callers have to check the load themselves.
    if (soup == nullptr || block.size() < kConstraintFrameSize + kConstraintListHeaderSize) return lines;
    // Ids are soup slots, turned back into text here; one the soup does not know prints as "-".
    // Units are narrowed to char, which is enough for the ASCII names in these PPDs.
    const auto text = [&](const uint8_t* at) {
      const char16_t* string = soup->GetString(static_cast<int32_t>(LoadLE32(at)));
      return string != nullptr ? std::string(string, string + std::char_traits<char16_t>::length(string))
                               : std::string("-");
    };
    const uint8_t* list = block.data() + kConstraintFrameSize;
    size_t at = kConstraintListHeaderSize;
    // The entry count is at byte 2 of the list header. Entries vary in length, so the position is
    // carried along: a 16-bit target count, the key and option ids at 2 and 6, then the targets
    // with their ids at 0 and 4. One entry with two targets gives two lines with the same start.
    for (uint32_t entry = 0; entry < LoadLE32(list + 2); ++entry) {
      const uint16_t count = static_cast<uint16_t>(list[at] | list[at + 1] << 8);
      const std::string head = text(list + at + 2) + " " + text(list + at + 6) + " ->";
      at += kConstraintEntryHeadSize;
      for (uint16_t target = 0; target < count; ++target, at += kConstraintTargetSize) {
        lines.push_back(head + " " + text(list + at) + " " + text(list + at + 4));
      }
    }
    return lines;
  }

  std::vector<std::string> Resolve(const std::string& ppd) {
    // The cache file records whole seconds: drop the last case's file.
    std::filesystem::remove(dir_.Path("X.PBJ"));
    dir_.Write("X.ppd", ppd);
    std::unique_ptr<CfgSettings> configuration = Make();
    // Loading comes first and must succeed, or the cases that expect no constraints would pass on
    // a failed load.
    EXPECT_NE(configuration->GetSettings(), nullptr);
    return Constraints(*configuration, kPageSizeConstraintSlot);
  }

  void SetPpdTime(std::filesystem::file_time_type time) { std::filesystem::last_write_time(dir_.Path("X.ppd"), time); }

  ScratchDir dir_;
  PPDParser::CFileIOPlugIn cache_plugin_;
};

// Asking for the settings is what triggers the parse and the writing of the cache file. Slots are
// looked up by text throughout, since their numbers depend on the order in which texts entered the
// soup.
TEST_F(CfgSettingsTest, FirstUseParsesThePpdAndWritesTheCacheFile) {
  dir_.Write("X.ppd", kHead);
  std::unique_ptr<CfgSettings> configuration = Make();
  KVCache* settings = configuration->GetSettings();
  ASSERT_NE(settings, nullptr);
  CBaseSoup* soup = configuration->GetSoup();
  ASSERT_NE(soup, nullptr);
  const CKeySetting* duplex = settings->Get(soup->Find(u"*Duplex"));
  ASSERT_NE(duplex, nullptr);
  EXPECT_EQ(duplex->GetValueSlot(), soup->Find(u"None"));
  const std::vector<COptData>* options = configuration->GetForest()->GetOptions(soup->Find(u"*Duplex"));
  ASSERT_NE(options, nullptr);
  EXPECT_EQ(options->size(), 3u);
  const CKeyData* key = configuration->GetForest()->GetKeyData(soup->Find(u"*Duplex"));
  ASSERT_NE(key, nullptr);
  // The translation is the text after the slash in "*Duplex/Two-Sided".
  EXPECT_EQ(std::u16string(soup->GetString(key->GetTranslationSlot())), u"Two-Sided");
  EXPECT_EQ(configuration->GetLanguageSlot(), soup->Find(u"en"));

  const std::vector<uint8_t> file = dir_.Read("X.PBJ");
  ASSERT_GE(file.size(), kCacheHeaderSize);
  EXPECT_EQ(LoadLE32(file.data() + kCacheTotalLengthAt), file.size());
  // Slots 11 and 12 are filled although this PPD has no constraints.
  for (uint32_t slot : {0u, 3u, 10u, 11u, 12u}) EXPECT_TRUE(!configuration->GetBlock(slot).empty()) << slot;
  EXPECT_EQ(configuration->GetSettings(), settings) << "loaded once";
}

TEST_F(CfgSettingsTest, ACurrentCacheIsUsedWithoutParsing) {
  dir_.Write("X.ppd", kHead);
  // The temporary configuration is there only to leave a cache file behind.
  ASSERT_NE(Make()->GetSettings(), nullptr);
  const auto time = std::filesystem::last_write_time(dir_.Path("X.ppd"));
  // The PPD can no longer be parsed, but the cache file still records its time.
  dir_.Write("X.ppd", "");
  // Writing the empty text changed the time, so it is put back afterwards. The keyword found below
  // can then only come from the cache file.
  SetPpdTime(time);
  std::unique_ptr<CfgSettings> cached = Make();
  KVCache* settings = cached->GetSettings();
  ASSERT_NE(settings, nullptr);
  EXPECT_NE(settings->Get(cached->GetSoup()->Find(u"*InputSlot")), nullptr);

  // Once the PPD's time changes the file is stale and the PPD is parsed.
  SetPpdTime(time + std::chrono::seconds(10));
  // A new configuration is needed here, as the one above is already loaded. The failure proves
  // that the stale cache file was not used as a fallback.
  EXPECT_EQ(Make()->GetSettings(), nullptr);
}

TEST_F(CfgSettingsTest, ACorruptCacheFileIsRebuiltFromThePpd) {
  dir_.Write("X.ppd", kHead);
  ASSERT_NE(Make()->GetSettings(), nullptr);
  const std::vector<uint8_t> good = dir_.Read("X.PBJ");
  const CacheSlotPlace soup_place = CacheHeader::Parse(std::span(good).first(kCacheHeaderSize))->GetPlace(10);
  const CacheSlotPlace entry_place = CacheHeader::Parse(std::span(good).first(kCacheHeaderSize))->GetPlace(3);
  // The first record of slot 3: its offset follows the block header, its
  // name id is 4 bytes into it.
  const uint8_t* entry_block = good.data() + entry_place.offset;
  // The value at byte 2 of the block says where its record offsets begin, and the first of these
  // is relative to the block. Adding the place of slot 3 turns it into a position in the file.
  const uint32_t first_record = entry_place.offset + LoadLE32(entry_block + LoadLE32(entry_block + 2));
  struct Case {
    const char* what;
    uint32_t at;
    std::vector<uint8_t> bytes;
  };
  // All three changes are inside slot data, so the header still checks out and the damage has to
  // be found while reading the blocks. The first two store 0xfffffff0 as a length or offset far
  // out of range; the last sets a 16-bit name id to 0x7000, or 28672, far more than this small PPD
  // has texts.
  const Case cases[] = {
      {"soup blob", soup_place.offset, {0xf0, 0xff, 0xff, 0xff}},
      {"entry block", entry_place.offset + 6, {0xf0, 0xff, 0xff, 0xff}},
      {"record naming a slot past the soup", first_record + 4, {0x00, 0x70}},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> bad = good;
    std::copy(c.bytes.begin(), c.bytes.end(), bad.begin() + c.at);
    dir_.WriteBytes("X.PBJ", bad);
    std::unique_ptr<CfgSettings> configuration = Make();
    KVCache* settings = configuration->GetSettings();
    ASSERT_NE(settings, nullptr) << c.what;
    EXPECT_NE(settings->Get(configuration->GetSoup()->Find(u"*Duplex")), nullptr) << c.what;
    // Equality with the first file also requires that building from the same PPD gives the same
    // bytes each time.
    EXPECT_EQ(dir_.Read("X.PBJ"), good) << c.what << ": the file is written again";
  }
}

// Without a path nothing can ever load. With a path to a missing file the load fails and leaves no
// cache file, but the same object succeeds once the PPD exists.
TEST_F(CfgSettingsTest, InvalidOrMissingInputsFail) {
  CfgSettings no_path(u"", nullptr, &cache_plugin_, nullptr, nullptr, nullptr);
  EXPECT_EQ(no_path.GetSoup(), nullptr);
  EXPECT_EQ(no_path.GetSettings(), nullptr);
  EXPECT_EQ(no_path.LoadFromPPD(), 0);
  std::unique_ptr<CfgSettings> missing = Make();
  EXPECT_EQ(missing->GetSettings(), nullptr);
  EXPECT_EQ(missing->GetSoup(), nullptr);
  EXPECT_FALSE(std::filesystem::exists(dir_.Path("X.PBJ")));
  dir_.Write("X.ppd", kHead);
  EXPECT_NE(missing->GetSettings(), nullptr) << "a later call tries again";
}

// A PPD that does not parse is parsed again only once it changed: bad and
// good texts of one size, written in place with the time put back, look the
// same.
TEST_F(CfgSettingsTest, AFailedLoadIsRememberedUntilThePPDChanges) {
  const std::string bad_line = "*Font F: \"(1)\" Standard ROM\n";
  // Makes a PPD comment of exactly the same length: 2 characters, then size - 3 fillers, then the
  // newline. For the 28 bytes of the bad line that is 2 + 25 + 1.
  const std::string good_line = "*%" + std::string(bad_line.size() - 3, 'x') + "\n";
  const std::filesystem::path ppd = dir_.Write("X.ppd", kHead + bad_line);
  std::unique_ptr<CfgSettings> configuration = Make();
  EXPECT_EQ(configuration->GetSettings(), nullptr);
  const auto bad_time = std::filesystem::last_write_time(ppd);

  dir_.Write("X.ppd", kHead + good_line);
  // With size and time both as before, the good text goes unnoticed and the remembered failure
  // stands, even for a direct call of LoadFromPPD.
  std::filesystem::last_write_time(ppd, bad_time);
  EXPECT_EQ(configuration->GetSettings(), nullptr) << "same file as far as its status tells";
  EXPECT_EQ(configuration->LoadFromPPD(), 0);

  // The text is already good; moving the time by one second is what makes the configuration try
  // again.
  std::filesystem::last_write_time(ppd, bad_time + std::chrono::seconds(1));
  EXPECT_NE(configuration->GetSettings(), nullptr) << "a changed file is parsed again";
}

TEST_F(CfgSettingsTest, ApplyKeyBlockReadsOnlyEntryBlocks) {
  dir_.Write("X.ppd", kHead);
  std::unique_ptr<CfgSettings> configuration = Make();
  ASSERT_NE(configuration->GetSettings(), nullptr);
  KVCache cache;
  OptionForest forest;
  // Fills the cache and forest passed in, so one stored block can be read apart from the
  // configuration's own settings.
  EXPECT_EQ(configuration->ApplyKeyBlock(3, &cache, &forest), 1);
  EXPECT_GT(cache.size(), 0u);
  // The value, soup and constraint slots and a number past the last slot are all turned down with
  // 0.
  for (uint32_t slot : {7u, 10u, 11u, 13u}) EXPECT_EQ(configuration->ApplyKeyBlock(slot, &cache, &forest), 0);
  EXPECT_EQ(configuration->AllocBlock(3, 0), 0);
  EXPECT_FALSE(configuration->GetBlock(3).empty()) << "size 0 leaves the slot";
}

TEST_F(CfgSettingsTest, ValueBlocksHoldTheDefaultOfEveryKeyWithASetting) {
  dir_.Write("X.ppd", kHead);
  std::unique_ptr<CfgSettings> configuration = Make();
  KVCache* settings = configuration->GetSettings();
  ASSERT_NE(settings, nullptr);
  // Three option keys in slot 3, each value a 4-byte slot.
  const std::span<const uint8_t> values = configuration->GetBlock(7);
  // Values stand in the order of the keys in the PPD: *Duplex, *InputSlot, *OutputBin, so 3 * 4 =
  // 12 bytes. They carry no key of their own, so this order is the only link between a value and
  // its key.
  ASSERT_EQ(values.size(), 12u);
  CBaseSoup* soup = configuration->GetSoup();
  EXPECT_EQ(static_cast<int32_t>(LoadLE32(values.data())), soup->Find(u"None"));
  EXPECT_EQ(static_cast<int32_t>(LoadLE32(values.data() + 4)), soup->Find(u"Auto"));
  EXPECT_EQ(static_cast<int32_t>(LoadLE32(values.data() + 8)), soup->Find(u"Upper"));
}

// Constraints that would leave a key without a usable choice are dropped. Where *Collate True
// excludes both bins, nothing is stored. Where True and False both exclude Upper, only the one on
// the option that is not the default stays: True when the default is False, and False when it is
// True. A constraint naming an option its key does not have is dropped too.
TEST_F(CfgSettingsTest, ConstraintsAreResolved) {
  const std::string collate_true = std::string(kHead) + Collate("True");
  const std::string collate_false = std::string(kHead) + Collate("False");
  const struct {
    const char* what;
    std::string ppd;
    std::vector<std::string> expected;
  } cases[] = {
      {"an option word that is not a key",
       std::string(kHead) + "*UIConstraints: *Duplex DuplexTumble *InputSlot Envelope\n",
       {"*Duplex DuplexTumble -> *InputSlot Envelope"}},
      {"every option of both keys is excluded",
       collate_false + "*UIConstraints: *Collate True *OutputBin Upper\n*UIConstraints: *Collate True *OutputBin Lower\n",
       {}},
      {"the null choice stays selectable",
       collate_false + "*UIConstraints: *Collate True *OutputBin Upper\n*UIConstraints: *Collate False *OutputBin Upper\n",
       {"*Collate True -> *OutputBin Upper"}},
      {"the default comes first and stays selectable",
       collate_true + "*UIConstraints: *Collate True *OutputBin Upper\n*UIConstraints: *Collate False *OutputBin Upper\n",
       {"*Collate False -> *OutputBin Upper"}},
      {"an option the key does not have",
       std::string(kHead) + "*UIConstraints: *Duplex Sideways *InputSlot Envelope\n", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(Resolve(c.ppd), c.expected) << c.what;
}

// One constraint is stored twice: slot 11 names the key *PageSize, although this PPD has no such
// key, and slot 12 keeps *VXPrintSize. Option and target are the same in both.
TEST_F(CfgSettingsTest, PrintSizeIsStoredAsPageSizeInSlot11) {
  const std::string ppd = std::string(kHead) +
                          "*OpenUI *VXPrintSize: PickOne\n*DefaultVXPrintSize: Letter\n"
                          "*VXPrintSize Letter: \"\"\n*VXPrintSize A4: \"\"\n*CloseUI: *VXPrintSize\n"
                          "*UIConstraints: *VXPrintSize A4 *Duplex None\n";
  dir_.Write("X.ppd", ppd);
  std::unique_ptr<CfgSettings> configuration = Make();
  ASSERT_NE(configuration->GetSettings(), nullptr);
  EXPECT_EQ(Constraints(*configuration, kPageSizeConstraintSlot),
            (std::vector<std::string>{"*PageSize A4 -> *Duplex None"}));
  EXPECT_EQ(Constraints(*configuration, kPrintSizeConstraintSlot),
            (std::vector<std::string>{"*VXPrintSize A4 -> *Duplex None"}));
}

// Resolution and the two stored constraint blocks name "False", "None",
// "Off", "*VXPrintSize" and "*PageSize"; a PPD without them still gets them
// in its cache file's soup, in that order, as every other component writes.
TEST_F(CfgSettingsTest, TheCachedSoupHoldsTheTextsResolutionNames) {
  // kHead cannot serve here: its "*Duplex None/Off" would already put "None" and "Off" into the
  // soup, and they would not be among the last texts.
  dir_.Write("X.ppd",
             "*PPD-Adobe: \"4.3\"\n*LanguageVersion: English\n"
             "*OpenUI *InputSlot: PickOne\n*DefaultInputSlot: Auto\n"
             "*InputSlot Auto: \"\"\n*InputSlot Envelope: \"\"\n*CloseUI: *InputSlot\n");
  std::unique_ptr<CfgSettings> configuration = Make();
  ASSERT_NE(configuration->GetSettings(), nullptr);
  // Reads the stored blob and not the live soup, because the order has to be right in what goes to
  // the cache file.
  const std::span<const uint8_t> blob = configuration->GetBlock(kSoupSlot);
  CStrSoupTmplt<LessSensitive> cached;
  ASSERT_EQ(cached.Deserialize(blob.data(), static_cast<uint32_t>(blob.size())), 1);
  const std::vector<std::string> expected = {"False", "None", "Off", "*VXPrintSize", "*PageSize"};
  const uint32_t count = cached.GetCount();
  // Must stop the test when there are too few texts, as the unsigned subtraction below would wrap
  // to a huge slot number.
  ASSERT_GE(count, expected.size());
  std::vector<std::string> last;
  for (uint32_t slot = count - static_cast<uint32_t>(expected.size()); slot < count; ++slot) {
    const std::u16string_view text = cached.GetString(static_cast<int32_t>(slot));
    last.emplace_back(text.begin(), text.end());
  }
  EXPECT_EQ(last, expected);
}

}  // namespace
