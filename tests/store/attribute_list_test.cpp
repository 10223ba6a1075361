// The attribute-list grammar and the lazily built attribute maps of keys and
// options.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "store/key_data.h"
#include "store/opt_data.h"
#include "store/str_soup.h"

namespace {

using Soup = CStrSoupTmplt<LessSensitive>;
using NamedMap = std::map<std::u16string, std::u16string>;

NamedMap Named(Soup& soup, const AttributeMap& map) {
  NamedMap named;
  for (const auto& [slot, value] : map) named[soup.GetString(slot)] = value;
  return named;
}

TEST(AttributeListTest, Grammar) {
  struct Case {
    const char16_t* text;
    NamedMap expected;
  };
  const Case cases[] = {
      {u"NoSetupTxt|NoMin", {{u"NoSetupTxt", u""}, {u"NoMin", u""}}},
      {u"NoSetupTxt | NoMin", {{u"NoSetupTxt", u""}, {u"NoMin", u""}}},
      {u" \tNoSetupTxt\t|  NoMin \t", {{u"NoSetupTxt", u""}, {u"NoMin", u""}}},
      {u"Mode\"Fast", {{u"Mode", u"Fast"}}},
      {u"Mode\"", {{u"Mode", u""}}},
      {u"A,B", {{u"A,B", u""}}},
      {u"A|A\"2", {{u"A", u"2"}}},  // a repeated name keeps the last value
      {u"A|", {{u"A", u""}, {u"", u""}}},  // an empty item names the empty text
      // Malformed anywhere: no attributes at all.
      {u"Mode\"Fast\"", {}},        // closing quote
      {u"A|B x", {}},               // a second word after blanks
      {u"A B", {}},
      {u"A\rB|C", {}},              // CR inside an item
      {u"A|B\"x\ny", {}},           // LF inside a value
      {u"A\"x\"y|B", {}},
      {u"Mode\"Fast Slow", {}},     // values end at a blank
  };
  for (const Case& c : cases) {
    Soup soup;
    EXPECT_EQ(Named(soup, ParseAttributeList(&soup, c.text)), c.expected)
        << std::u16string(c.text).size();
  }
}

TEST(AttributeListTest, InvalidListStillInternsWellFormedNames) {
  Soup soup;
  EXPECT_TRUE(ParseAttributeList(&soup, u"A|B x").empty());
  EXPECT_GE(soup.Find(u"A"), 0);
  EXPECT_GE(soup.Find(u"B"), 0);
  EXPECT_EQ(soup.Find(u"x"), -1);
}

TEST(AttributeListTest, NullSoupOrTextGivesNothing) {
  Soup soup;
  EXPECT_TRUE(ParseAttributeList(nullptr, u"A").empty());
  EXPECT_TRUE(ParseAttributeList(&soup, nullptr).empty());
  EXPECT_EQ(soup.GetCount(), 0u);
}

class RecordAttributesTest : public ::testing::Test {
 protected:
  Soup soup_;
  const SoupSlotID key_ = soup_.Intern(u"*Resolution");
  const SoupSlotID list_ = soup_.Intern(u"NoSetupTxt|NoMin");
  const SoupSlotID no_min_ = soup_.Intern(u"NoMin");
  const SoupSlotID other_ = soup_.Intern(u"Other");
};

TEST_F(RecordAttributesTest, KeyDataBuildsItsMapOnce) {
  CKeyData data(key_, key_, list_);
  EXPECT_EQ(data.HasAttribute(nullptr, no_min_), 0);  // no soup: not built yet
  EXPECT_EQ(data.HasAttribute(&soup_, no_min_), 1);
  EXPECT_EQ(data.HasAttribute(&soup_, other_), 0);
  EXPECT_EQ(data.HasAttribute(&soup_, -1), 0);
  // Built once: another soup is not consulted again.
  Soup unrelated;
  EXPECT_EQ(data.HasAttribute(&unrelated, no_min_), 1);
}

TEST_F(RecordAttributesTest, CopiesBuildTheirOwnMap) {
  auto original = std::make_unique<CKeyData>(key_, key_, list_);
  EXPECT_EQ(original->HasAttribute(&soup_, no_min_), 1);
  const CKeyData copy(*original);
  original.reset();
  CKeyData mutable_copy = copy;
  EXPECT_EQ(mutable_copy.HasAttribute(&soup_, no_min_), 1);
  EXPECT_EQ(mutable_copy.GetAttributeListSlot(), list_);

  // Assignment drops the target's map: it rebuilds from the new list.
  CKeyData target(key_, key_, soup_.Intern(u"Other"));
  EXPECT_EQ(target.HasAttribute(&soup_, other_), 1);
  target = copy;
  EXPECT_EQ(target.HasAttribute(&soup_, other_), 0);
  EXPECT_EQ(target.HasAttribute(&soup_, no_min_), 1);
}

TEST_F(RecordAttributesTest, RecordsWithoutListHaveNoAttributes) {
  CKeyData data;
  EXPECT_EQ(data.GetKeySlot(), -1);
  EXPECT_EQ(data.HasAttribute(&soup_, no_min_), 0);
  COptData option(nullptr, -1, -1, -1);
  EXPECT_EQ(option.HasAttribute(&soup_, no_min_), 0);
  COptData unknown_list(nullptr, -1, -1, 999);
  EXPECT_EQ(unknown_list.HasAttribute(&soup_, no_min_), 0);
}

TEST_F(RecordAttributesTest, OptionDataHasAttributes) {
  COptData option(nullptr, -1, -1, list_);
  const COptData copy = option;
  EXPECT_EQ(option.HasAttribute(&soup_, no_min_), 1);
  COptData second = copy;
  EXPECT_EQ(second.HasAttribute(&soup_, no_min_), 1);
}

}  // namespace
