// The key/option forest, its option records and COptionUtil, with the
// ownership rule that no two holders share a setting.
#include <gtest/gtest.h>

#include <vector>

#include "store/key_forest.h"
#include "store/option_util.h"
#include "store/str_soup.h"
#include "test_settings.h"

namespace {

using bidi::test::PlainSetting;

using Soup = CStrSoupTmplt<LessSensitive>;

// The prototype is a local that dies on return, so this works because the option record clones it.
// The slot goes in twice, as the prototype's value slot, which GetSlot reports, and as the
// translation slot: Option(5, 2, 11) answers 2 to both and 11 to GetValueSlot.
COptData Option(SoupSlotID key, SoupSlotID slot, SoupSlotID value_text = -1,
                       SoupSlotID attribute_list = -1) {
  const PlainSetting prototype(key, slot);
  return COptData(&prototype, slot, value_text, attribute_list);
}

TEST(KeyProxyTest, CopiesNeverShareASetting) {
  auto source = std::make_unique<CKeyProxy>(std::make_unique<PlainSetting>(1, 2));
  CKeyProxy copy(*source);
  CKeyProxy assigned;
  assigned = *source;
  EXPECT_NE(copy.GetSetting(), source->GetSetting());
  EXPECT_NE(assigned.GetSetting(), source->GetSetting());
  // Destroying the source before reading the copies shows that they own their settings; different
  // addresses alone would not prove that.
  source.reset();
  ASSERT_NE(copy.GetSetting(), nullptr);
  EXPECT_EQ(copy.GetSetting()->GetValueSlot(), 2);
  EXPECT_EQ(assigned.GetSetting()->GetKeySlot(), 1);

  // Self-assignment through an alias. An assignment that released its own setting before cloning
  // the right-hand side would leave nothing to clone, and the checks below would fail.
  CKeyProxy& self = assigned;
  assigned = self;
  ASSERT_NE(assigned.GetSetting(), nullptr);
  EXPECT_EQ(assigned.GetSetting()->GetValueSlot(), 2);

  // A proxy may hold no setting, so copying has to cope with null instead of cloning blindly.
  CKeyProxy empty;
  CKeyProxy empty_copy(empty);
  EXPECT_EQ(empty_copy.GetSetting(), nullptr);
}

TEST(OptDataTest, ClonesItsPrototypeAndNamesItsSlot) {
  auto prototype = std::make_unique<PlainSetting>(3, 7);
  // The record's own slot is not among the arguments: 8 is the translation, 9 the value text and
  // -1 means no attribute list. GetSlot answers 7 because it reads the value slot of the cloned
  // prototype.
  COptData option(prototype.get(), 8, 9, -1);
  EXPECT_NE(option.GetSetting(), prototype.get());
  prototype.reset();
  EXPECT_EQ(option.GetSlot(), 7);
  EXPECT_TRUE(option.IsSlot(7));
  EXPECT_FALSE(option.IsNotSlot(7));
  EXPECT_TRUE(option.IsNotSlot(-1));
  EXPECT_EQ(option.GetTranslationSlot(), 8);
  EXPECT_EQ(option.GetValueSlot(), 9);

  const COptData copy = option;
  EXPECT_NE(copy.GetSetting(), option.GetSetting());
  EXPECT_EQ(copy.GetSlot(), 7);

  // Without a prototype there is no setting and GetSlot falls back to -1, so a test for slot -1
  // matches such a record.
  const COptData bare(nullptr, -1, -1, -1);
  EXPECT_EQ(bare.GetSetting(), nullptr);
  EXPECT_EQ(bare.GetSlot(), -1);
  EXPECT_TRUE(bare.IsSlot(-1));
}

TEST(KeyForestTest, KeyDataAndOptionsAreKeptApart) {
  OptionForest forest;
  forest.AddOption(5, Option(5, 1));
  // Key 5 has an entry by now, yet its key data is null. Null here means "no key data", not
  // "unknown key".
  EXPECT_EQ(forest.GetKeyData(5), nullptr);
  ASSERT_NE(forest.GetOptions(5), nullptr);

  forest.SetKeyData(5, CKeyData(5, 6, -1));
  forest.SetKeyData(5, CKeyData(5, 7, -1));  // replaces, keeps the options
  ASSERT_NE(forest.GetKeyData(5), nullptr);
  EXPECT_EQ(forest.GetKeyData(5)->GetTranslationSlot(), 7);
  EXPECT_EQ(forest.GetOptions(5)->size(), 1u);

  forest.SetKeyData(6, CKeyData(6, 6, -1));
  // The reverse case: key data alone gives a null option list, not an empty one, so callers must
  // test the pointer before iterating.
  EXPECT_EQ(forest.GetOptions(6), nullptr);
  EXPECT_EQ(forest.GetKeyData(9), nullptr);
  EXPECT_EQ(forest.GetOptions(9), nullptr);
}

TEST(KeyForestTest, FindOptionGivesTheFirstMatchInListOrder) {
  OptionForest forest;
  // Two options share slot 2, since the list accepts duplicates. Their value texts 11 and 12 tell
  // which one a search returned.
  forest.AddOptions(5, {Option(5, 1, 10), Option(5, 2, 11), Option(5, 2, 12)});
  ASSERT_NE(forest.FindOption(5, 2), nullptr);
  EXPECT_EQ(forest.FindOption(5, 2)->GetValueSlot(), 11);
  EXPECT_EQ(forest.FindOption(5, 3), nullptr);
  EXPECT_EQ(forest.FindOption(4, 1), nullptr);
  // Key 4 now has an entry but no options, and the search must still give null as it did for the
  // unknown key.
  forest.SetKeyData(4, CKeyData(4, 4, -1));
  EXPECT_EQ(forest.FindOption(4, 1), nullptr);
}

TEST(KeyForestTest, HoldsItsOwnCopies) {
  OptionForest forest;
  COptData option = Option(5, 1);
  forest.AddOption(5, option);
  const CKeySetting* held = forest.FindOption(5, 1)->GetSetting();
  EXPECT_NE(held, option.GetSetting());
  // This drops the setting of the caller's record only. The forest still reads key slot 5 from its
  // own clone.
  option.Reset(nullptr);
  EXPECT_EQ(forest.FindOption(5, 1)->GetSetting()->GetKeySlot(), 5);
}

TEST(KeyForestTest, IteratesInKeyOrderAndClears) {
  OptionForest forest;
  forest.AddOption(9, Option(9, 1));
  // Slot -1 is accepted as a key and, being signed, sorts before 3 and 9.
  forest.SetKeyData(-1, CKeyData());
  forest.AddOption(3, Option(3, 4));
  forest.AddOption(3, Option(3, 2));
  std::vector<int32_t> keys;
  for (const auto& [key, entry] : forest) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<int32_t>{-1, 3, 9}));
  // Keys are sorted but options are not: slot 4 stays ahead of 2 because it was added first.
  // FindOption's first match relies on this order.
  const auto& options = *forest.GetOptions(3);
  EXPECT_EQ(options[0].GetSlot(), 4);
  EXPECT_EQ(options[1].GetSlot(), 2);

  forest.ClearOptions(3);
  EXPECT_EQ(forest.GetOptions(3), nullptr);
  // Clearing the options of key 3 leaves its entry in place, so -1, 3 and 9 still count. Only
  // Clear removes entries.
  EXPECT_EQ(forest.size(), 3u);
  forest.Clear();
  EXPECT_EQ(forest.size(), 0u);
  EXPECT_EQ(forest.begin(), forest.end());
}

// The flags key lists options whose slots are the names of other keys, and their attribute lists
// describe those keys. The resolution key has key data and options of its own, while the bare key
// is known only through its flags option.
class OptionUtilTest : public ::testing::Test {
 protected:
  void SetUp() override {
    forest_.SetKeyData(resolution_, CKeyData(resolution_, resolution_, no_setup_));
    forest_.AddOption(resolution_, Option(resolution_, dpi_, dpi_text_));
    forest_.AddOption(resolution_, Option(resolution_, fast_, -1));
    forest_.AddOption(flags_, Option(flags_, resolution_, -1, no_min_list_));
    forest_.AddOption(flags_, Option(flags_, bare_key_, -1, no_min_list_));
  }

  // The soup must stay declared before the slots, whose initializers call it in declaration order.
  Soup soup_;
  OptionForest forest_;
  const SoupSlotID resolution_ = soup_.Intern(u"*Resolution");
  const SoupSlotID flags_ = soup_.Intern(u"*DAVFlags");
  const SoupSlotID bare_key_ = soup_.Intern(u"*Bare");
  const SoupSlotID dpi_ = soup_.Intern(u"600dpi");
  const SoupSlotID dpi_text_ = soup_.Intern(u"<</HWResolution [600 600]>>");
  const SoupSlotID fast_ = soup_.Intern(u"Fast");
  const SoupSlotID no_setup_ = soup_.Intern(u"NoSetupTxt");
  const SoupSlotID no_min_ = soup_.Intern(u"NoMin");
  // The whole list is one interned string, parsed when an attribute is asked for. It yields NoMin
  // with an empty value and Other with the value 1.
  const SoupSlotID no_min_list_ = soup_.Intern(u"NoMin | Other\"1");
};

TEST_F(OptionUtilTest, AttributesFromTheKeyOrItsFlagsOption) {
  COptionUtil util(&soup_, &forest_);
  EXPECT_TRUE(util.IsValid());
  EXPECT_EQ(util.HasAttribute(-1, resolution_, no_setup_), 1);
  EXPECT_EQ(util.HasAttribute(-1, resolution_, no_min_), 0);
  // The first argument is the flags key: its option with slot resolution_ is found and that
  // option's list holds NoMin. The call above passed -1, so only the key's own data was searched.
  EXPECT_EQ(util.HasAttribute(flags_, resolution_, no_min_), 1);
  EXPECT_EQ(util.HasAttribute(flags_, resolution_, no_setup_), 1);  // falls back to the key
  EXPECT_EQ(util.HasAttribute(flags_, bare_key_, no_min_), 1);      // key without key data
  EXPECT_EQ(util.HasAttribute(-1, bare_key_, no_min_), 0);
  EXPECT_EQ(util.HasAttribute(flags_, -1, no_min_), 0);
  EXPECT_EQ(util.HasAttribute(flags_, resolution_, -1), 0);
}

TEST_F(OptionUtilTest, OptionTextIsTheValueText) {
  COptionUtil util(&soup_, &forest_);
  EXPECT_EQ(std::u16string(util.GetOptionText(resolution_, dpi_)), u"<</HWResolution [600 600]>>");
  // An option without value text gives null just as a missing option does, so the result cannot
  // tell the two apart.
  EXPECT_EQ(util.GetOptionText(resolution_, fast_), nullptr);  // no value text
  EXPECT_EQ(util.GetOptionText(resolution_, no_min_), nullptr);
  EXPECT_EQ(util.GetOptionText(bare_key_, dpi_), nullptr);
}

TEST_F(OptionUtilTest, MissingSoupOrForestMakesItInert) {
  // Each object lacks one of the two pointers, so both lookups must check for both before using
  // either.
  for (COptionUtil util : {COptionUtil(nullptr, &forest_), COptionUtil(&soup_, nullptr)}) {
    EXPECT_FALSE(util.IsValid());
    EXPECT_EQ(util.HasAttribute(-1, resolution_, no_setup_), 0);
    EXPECT_EQ(util.GetOptionText(resolution_, dpi_), nullptr);
  }
}

}  // namespace
