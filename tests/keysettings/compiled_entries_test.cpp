// The road a configuration takes: a PPD through the real parser, compiled
// into entry blocks whose texts are soup slots, read back record by record,
// turned into settings by the factory and into the key/option forest.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "entry_test_document.h"
#include "keysettings/key_mmedia_setting.h"
#include "keysettings/key_scale_range.h"
#include "keysettings/key_setting_factory.h"
#include "ppd/entry_block_writer.h"
#include "store/kv_cache.h"
#include "store/str_soup.h"

namespace {

// Takes a small PPD from text to usable settings and checks what comes out. SetUp parses it, and
// Apply compiles a list into a block, reads the records back, builds a setting from each and
// stores key, options and setting in the forest and the cache. Every text is a slot number in the
// one soup the fixture owns, so block, forest and settings make sense only together with it.
// InternText hands out those slots for the writer, with -1 for an empty text or a slot that does
// not fit in 16 bits.
int16_t InternText(void* context, std::u16string_view text) {
  if (text.empty()) return -1;
  const SoupSlotID slot = static_cast<CBaseSoup*>(context)->InternString(std::u16string(text));
  return slot < 0 || slot > INT16_MAX ? int16_t{-1} : static_cast<int16_t>(slot);
}

class CompiledEntriesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto document = bidi::test::ParseDocument(
        "*Range *VXScale/Scale: (25;400;1;100;0):\"<*VXScale> dup scale\"\n"
        "*DefaultVXScale: 75\n"
        "*MixedMedia *VXMixed/Mixed: 2;3:grid\n"
        "*OpenUI *Duplex/Two-Sided: PickOne\n"
        "*DefaultDuplex: None\n"
        "*Duplex None/Off: \"dup0\"\n"
        "*Duplex DuplexNoTumble/Long Edge: \"dup1\"\n"
        "*CloseUI: *Duplex\n");
    // Both lists go into the same soup, forest and cache. A fatal assertion inside Apply leaves
    // only Apply, so the second list is still tried.
    for (const uint32_t list : {1u, 5u}) Apply(*document, list);
  }

  // Compiles one list and applies its records as a configuration does.
  void Apply(const PPDParser::CPPDSettings& document, uint32_t list) {
    // The first call, without a buffer, returns the size to allocate; the second fills the buffer,
    // and its result cuts the block to the bytes written.
    std::vector<uint8_t> block(PPDParser::WriteEntryBlock(document, list, InternText, &soup_, nullptr, 0));
    block.resize(PPDParser::WriteEntryBlock(document, list, InternText, &soup_, block.data(),
                                            static_cast<uint32_t>(block.size())));
    const std::optional<PPDParser::EntryBlock> view = PPDParser::EntryBlock::From(block);
    ASSERT_TRUE(view.has_value());
    for (uint32_t i = 0; i < view->RecordCount(); ++i) {
      const std::optional<PPDParser::EntryRecord> record = view->Record(i);
      ASSERT_TRUE(record.has_value());
      const std::unique_ptr<CKeyBaseSetting> setting = CreateKeySetting(&soup_, &*record);
      ASSERT_NE(setting, nullptr);
      const SoupSlotID key = setting->GetKeySlot();
      // A negative display id means the record has no text for display, and the key then stands in
      // for it.
      const SoupSlotID display = record->DisplayId() < 0 ? key : SoupSlotID(record->DisplayId());
      std::vector<COptData> options;
      ASSERT_TRUE(setting->GetOptionList(&*record, options));
      forest_.SetKeyData(key, CKeyData(key, display, record->AttributeListId()));
      forest_.AddOptions(key, options);
      // The setting is destroyed at the end of this round, while the tests read theirs from the
      // cache later.
      values_.Set(setting.get(), false);
    }
  }

  CKeySetting* Setting(const char16_t* key) { return values_.Get(soup_.Find(key)); }

  std::u16string Text(const char16_t* key) {
    std::u16string text(64, u'#');
    // GetText returns the length with its terminators, so the resize drops the unused # filling
    // and keeps the NULs: *Duplex with None gives 8 + 5 + 1 = 14. The key must be in the cache, as
    // the pointer is not checked.
    text.resize(Setting(key)->GetText(&soup_, text.data(), 64));
    return text;
  }

  CStrSoupTmplt<LessSensitive> soup_;
  OptionForest forest_;
  KVCache values_;
  // Holds pointers to the members above, so it is declared after them and destroyed first.
  CKeyContext context_{&forest_, &soup_, 1252, &values_};
};

TEST_F(CompiledEntriesTest, OptionKeyStartsAtItsDefaultAndTakesItsOptions) {
  EXPECT_EQ(Text(u"*Duplex"), std::u16string(u"*Duplex\0None\0\0", 14));
  CKeySetting* duplex = Setting(u"*Duplex");
  // A text that is no option of the key returns 0.
  EXPECT_EQ(duplex->SetText(&soup_, &forest_, nullptr, u"Bogus"), 0);
  ASSERT_EQ(duplex->SetText(&soup_, &forest_, nullptr, u"DuplexNoTumble"), 1);
  const auto& option = dynamic_cast<const CKeyBaseSetting&>(*duplex);
  // The code belongs to the newly chosen option, which shows that SetText moved the choice and did
  // not merely accept the text.
  EXPECT_EQ(std::u16string(option.GetInvocation(&context_)), u"dup1");
  const CKeyData* data = forest_.GetKeyData(duplex->GetKeySlot());
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(std::u16string(soup_.GetString(data->GetTranslationSlot())), u"Two-Sided");
  EXPECT_EQ(std::u16string(soup_.GetString(forest_.GetOptions(duplex->GetKeySlot())->at(0).GetTranslationSlot())),
            u"Off");
}

TEST_F(CompiledEntriesTest, ScaleRangeStartsAtTheDefaultStatement) {
  const auto* scale = dynamic_cast<const CKeyScaleRange*>(Setting(u"*VXScale"));
  ASSERT_NE(scale, nullptr);
  // The 75 comes from *DefaultVXScale and not from the numbers in the range. The literal is split
  // because \075 would be read as one octal escape.
  EXPECT_EQ(Text(u"*VXScale"), std::u16string(u"*VXScale\0" u"75\0\0", 13));
  char code[128];
  ASSERT_GT(scale->GetFeatureCodeA(&context_, code, sizeof code), 0u);
  // The comment line keeps the percentage as entered, while the code receives it as a factor: 75
  // becomes 0.75.
  EXPECT_STREQ(code, "%%BeginFeature: *VXScale 75\r\n  0.75 dup scale\r\n%%EndFeature\r\n");
}

TEST_F(CompiledEntriesTest, MixedMediaGridHasTheRecordsShape) {
  const auto* grid = dynamic_cast<const CKeyMMediaSetting*>(Setting(u"*VXMixed"));
  ASSERT_NE(grid, nullptr);
  EXPECT_EQ(grid->GetRows(), 2);
  EXPECT_EQ(grid->GetColumns(), 3);
}

}  // namespace
