// Interning, lookup, copying and property slots of the string soup.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "store/str_soup.h"

namespace {

using Soup = CStrSoupTmplt<LessSensitive>;

std::u16string Text(Soup& soup, int32_t slot) {
  const char16_t* text = soup.GetString(slot);
  return text != nullptr ? text : u"<null>";
}

TEST(SoupTest, InternReusesSlotsAndKeepsCase) {
  Soup soup;
  EXPECT_EQ(soup.Intern(u"A"), 0);
  EXPECT_EQ(soup.Intern(u"B"), 1);
  EXPECT_EQ(soup.Intern(u"A"), 0);
  EXPECT_EQ(soup.GetCount(), 2u);
  EXPECT_EQ(soup.Intern(u"Letter"), 2);
  EXPECT_EQ(soup.Intern(u"letter"), 3);
  EXPECT_EQ(soup.InternString(u"letter"), 3);
  EXPECT_EQ(soup.Intern(u""), 4);
  EXPECT_EQ(soup.Find(u""), 4);
  EXPECT_EQ(Text(soup, 2), u"Letter");
  EXPECT_EQ(soup.GetTotalChars(), 2u + 2u + 7u + 7u + 1u);
}

// A view need not end in a NUL; one inside it ends the text, as for the
// pointer form.
TEST(SoupTest, InternOfAViewStopsAtItsEndOrFirstNul) {
  using namespace std::string_view_literals;
  Soup soup;
  EXPECT_EQ(soup.Intern(u"LetterA4"sv.substr(0, 6)), 0);
  EXPECT_EQ(Text(soup, 0), u"Letter");
  EXPECT_EQ(soup.Intern(u"Letter\0A4"sv), 0);
  EXPECT_EQ(soup.Intern(u"Letter"), 0);
  EXPECT_EQ(soup.Intern(u"\0x"sv), 1);
  EXPECT_EQ(Text(soup, 1), u"");
  // A NUL anywhere in a run of four units, and units that only borrow.
  EXPECT_EQ(soup.Intern(u"Letter\x0100\0A"sv), soup.Intern(u"Letter\x0100"));
  EXPECT_EQ(soup.Intern(u"LetterA4\0"sv), soup.Intern(u"LetterA4"));
  EXPECT_EQ(soup.Intern(u"\x8000\x0001\xffff\x0100"sv), soup.Intern(u"\x8000\x0001\xffff\x0100\0"sv));
  EXPECT_EQ(Text(soup, soup.Intern(u"\x8000\x0001\xffff\x0100"sv)).size(), 4u);
  // Texts that differ only in their last units (the hash reads whole words
  // of them, the last ones overlapping) stay apart.
  const std::vector<std::u16string_view> near = {u"abcd",     u"abcde",    u"abcdf",           u"abce",
                                                 u"abcdefgh", u"abcdefgi", u"abcdefghijklmnopq", u"abcdefghijklmnopr"};
  const auto first = static_cast<int32_t>(soup.GetCount());
  for (size_t i = 0; i < near.size(); ++i) EXPECT_EQ(soup.Intern(near[i]), first + static_cast<int32_t>(i));
  for (size_t i = 0; i < near.size(); ++i) {
    EXPECT_EQ(soup.Find(std::u16string(near[i]).c_str()), first + static_cast<int32_t>(i));
  }
  EXPECT_EQ(soup.GetCount(), first + near.size());
}

TEST(SoupTest, NullAndOutOfRangeGiveNothing) {
  Soup soup;
  soup.Intern(u"x");
  EXPECT_EQ(soup.Intern(nullptr), -1);
  EXPECT_EQ(soup.Find(nullptr), -1);
  EXPECT_EQ(soup.Find(u"y"), -1);
  EXPECT_EQ(soup.GetString(-1), nullptr);
  EXPECT_EQ(soup.GetString(1), nullptr);
  EXPECT_EQ(soup.GetCount(), 1u);
}

TEST(SoupTest, AddKeepsDuplicatesAndFindNamesTheNewest) {
  Soup soup;
  EXPECT_EQ(soup.Add(u"dup"), 0);
  EXPECT_EQ(soup.Add(u"other"), 1);
  EXPECT_EQ(soup.Add(u"dup"), 2);
  EXPECT_EQ(soup.Find(u"dup"), 2);
  EXPECT_EQ(soup.Intern(u"dup"), 2);
  EXPECT_EQ(Text(soup, 0), u"dup");
  EXPECT_EQ(soup.GetCount(), 3u);
}

// Texts are packed into shared blocks and the index grows as the soup
// does: every text must stay where GetString put it, and Find must still
// name each one, across block and index growth and a blob round trip.
TEST(SoupTest, ManyTextsKeepTheirPlacesAndSlots) {
  Soup soup;
  std::vector<std::u16string> texts;
  for (int i = 0; i < 5000; ++i)
    texts.push_back(u"text-" + std::u16string(i % 7, u'x') +
                    std::u16string(1, char16_t(u'0' + i % 10)) + char16_t(0x100 + i));
  texts.push_back(std::u16string(20000, u'L'));  // longer than a block
  texts.push_back(u"");
  std::vector<const char16_t*> places;
  for (const std::u16string& text : texts) {
    ASSERT_EQ(soup.Intern(text.c_str()), static_cast<int32_t>(places.size()));
    places.push_back(soup.GetString(static_cast<int32_t>(places.size())));
  }
  for (size_t slot = 0; slot < texts.size(); ++slot) {
    EXPECT_EQ(soup.GetString(static_cast<int32_t>(slot)), places[slot]);
    EXPECT_EQ(std::u16string(places[slot]), texts[slot]);
    EXPECT_EQ(soup.Find(texts[slot].c_str()), static_cast<int32_t>(slot));
  }
  std::vector<uint8_t> blob(soup.Serialize(nullptr, 0));
  ASSERT_EQ(soup.Serialize(blob.data(), static_cast<uint32_t>(blob.size())), blob.size());
  Soup loaded;
  loaded.Intern(u"gone");
  ASSERT_EQ(loaded.Deserialize(blob.data(), static_cast<uint32_t>(blob.size())), 1);
  ASSERT_EQ(loaded.GetCount(), texts.size());
  EXPECT_EQ(loaded.GetTotalChars(), soup.GetTotalChars());
  EXPECT_EQ(loaded.Find(u"gone"), -1);
  for (size_t slot = 0; slot < texts.size(); ++slot) {
    EXPECT_EQ(Text(loaded, static_cast<int32_t>(slot)), texts[slot]);
    EXPECT_EQ(loaded.Find(texts[slot].c_str()), static_cast<int32_t>(slot));
  }
}

TEST(SoupTest, ClearRestartsNumbering) {
  Soup soup;
  soup.Intern(u"a");
  soup.Intern(u"b");
  soup.Clear();
  EXPECT_EQ(soup.GetCount(), 0u);
  EXPECT_EQ(soup.GetTotalChars(), 0u);
  EXPECT_EQ(soup.Find(u"a"), -1);
  EXPECT_EQ(soup.Intern(u"b"), 0);
}

TEST(LessSensitiveTest, OrdersByUnsignedCodeUnits) {
  struct Case {
    const char16_t* left;
    const char16_t* right;
    bool less;
  };
  const Case cases[] = {
      {u"a", u"b", true},
      {u"b", u"a", false},
      {u"ab", u"abc", true},
      {u"abc", u"ab", false},
      {u"", u"a", true},
      {u"a", u"a", false},
      {u"PageSize", u"pagesize", true},
      {u"z", u"\u00e9", true},  // unsigned: 0x7A < 0xE9
      {u"\uffff", u"\u0100", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LessSensitive()(c.left, c.right), c.less)
        << std::u16string(c.left).size() << " vs " << std::u16string(c.right).size();
  }
}

TEST(SoupTest, CopyFromKeepsEverySlotNumber) {
  Soup source;
  source.Add(u"one");
  source.Add(u"two");
  source.Add(u"one");
  Soup copy;
  copy.Intern(u"stale");
  copy.CopyFrom(&source);
  ASSERT_EQ(copy.GetCount(), source.GetCount());
  for (int32_t slot = 0; slot < 3; ++slot) EXPECT_EQ(Text(copy, slot), Text(source, slot));
  EXPECT_EQ(copy.Find(u"one"), 2);
  EXPECT_EQ(copy.Find(u"stale"), -1);

  // The copy owns its texts.
  source.Clear();
  EXPECT_EQ(Text(copy, 1), u"two");
}

TEST(SoupTest, CopyFromNullOrItselfChangesNothing) {
  Soup soup;
  soup.Intern(u"kept");
  soup.CopyFrom(nullptr);
  soup.CopyFrom(&soup);
  ASSERT_EQ(soup.GetCount(), 1u);
  EXPECT_EQ(Text(soup, 0), u"kept");
  EXPECT_EQ(soup.Find(u"kept"), 0);
}

TEST(SoupPropertyTest, OutsideTheTableGivesNone) {
  Soup soup;
  EXPECT_EQ(soup.GetPropertySlot(4999, true), -1);
  EXPECT_EQ(soup.GetPropertySlot(5147, true), -1);
  EXPECT_EQ(soup.GetPropertySlot(INT32_MIN, true), -1);
  EXPECT_EQ(soup.GetCount(), 0u);
}

TEST(SoupPropertyTest, ResolvesAndAddsTheText) {
  Soup soup;
  soup.Intern(u"first");
  const SoupSlotID page_size = soup.GetPropertySlot(VX_PROP_PAGESIZE, true);
  EXPECT_EQ(page_size, 1);
  EXPECT_EQ(Text(soup, page_size), u"*PageSize");
  EXPECT_EQ(soup.GetPropertySlot(VX_PROP_PAGESIZE, true), page_size);
  EXPECT_EQ(soup.GetCount(), 2u);
}

TEST(SoupPropertyTest, WithoutCreateOnlyLooksUp) {
  Soup soup;
  EXPECT_EQ(soup.GetPropertySlot(VX_PROP_TRUE, false), -1);
  EXPECT_EQ(soup.GetCount(), 0u);
  soup.Intern(u"x");
  soup.Intern(u"True");
  EXPECT_EQ(soup.GetPropertySlot(VX_PROP_TRUE, false), 1);
}

// A slot resolved in one soup must never leak into another: two soups that
// intern in different orders hold the same property text in different slots.
TEST(SoupPropertyTest, SlotsAreResolvedPerSoup) {
  Soup first;
  Soup second;
  first.Intern(u"*Duplex");
  first.Intern(u"None");
  second.Intern(u"None");
  const SoupSlotID in_first = first.GetPropertySlot(VX_PROP_NONE, true);
  const SoupSlotID in_second = second.GetPropertySlot(VX_PROP_NONE, true);
  EXPECT_EQ(in_first, 1);
  EXPECT_EQ(in_second, 0);
  EXPECT_EQ(Text(first, first.GetPropertySlot(VX_PROP_NONE, true)), u"None");
  EXPECT_EQ(Text(second, second.GetPropertySlot(VX_PROP_NONE, true)), u"None");

  const SoupSlotID page_in_second = second.GetPropertySlot(VX_PROP_PAGESIZE, true);
  const SoupSlotID page_in_first = first.GetPropertySlot(VX_PROP_PAGESIZE, true);
  EXPECT_EQ(Text(first, page_in_first), u"*PageSize");
  EXPECT_EQ(Text(second, page_in_second), u"*PageSize");
  EXPECT_NE(page_in_first, page_in_second);
}

// Emptying a soup forgets what it resolved: the old slot may now name
// another text or nothing.
TEST(SoupPropertyTest, ResolvedSlotsFollowClearAndCopy) {
  Soup soup;
  soup.Intern(u"a");
  soup.Intern(u"b");
  EXPECT_EQ(soup.GetPropertySlot(VX_PROP_OFF, true), 2);
  soup.Clear();
  EXPECT_EQ(soup.GetPropertySlot(VX_PROP_OFF, true), 0);

  Soup source;
  source.Intern(u"x");
  source.Intern(u"Off");
  soup.CopyFrom(&source);
  EXPECT_EQ(soup.GetPropertySlot(VX_PROP_OFF, true), 1);
}

// A soup read from a blob resolves property texts from its slots and builds
// its lookup index only when another text is looked up; both must name the
// newest slot of a text held twice, and texts added later must be found.
TEST(SoupPropertyTest, ASoupReadFromABlobResolvesAndFindsLikeABuiltOne) {
  Soup source;
  source.Add(u"None");
  source.Add(u"x");
  source.Add(u"None");
  source.Add(u"*PageSize");
  std::vector<uint8_t> blob(source.Serialize(nullptr, 0));
  ASSERT_EQ(source.Serialize(blob.data(), static_cast<uint32_t>(blob.size())), blob.size());

  Soup read;
  ASSERT_EQ(read.Deserialize(blob.data(), static_cast<uint32_t>(blob.size())), 1);
  EXPECT_EQ(read.GetPropertySlot(VX_PROP_NONE, false), 2);
  EXPECT_EQ(read.GetPropertySlot(VX_PROP_PAGESIZE, true), 3);
  EXPECT_EQ(read.GetPropertySlot(VX_PROP_OFF, false), -1);
  EXPECT_EQ(read.Add(u"Off"), 4);
  EXPECT_EQ(read.GetPropertySlot(VX_PROP_OFF, false), 4) << "a text added after a resolution is found";
  EXPECT_EQ(read.GetPropertySlot(VX_PROP_TRUE, true), 5) << "an absent text is added";
  EXPECT_EQ(read.Find(u"None"), 2);
  EXPECT_EQ(read.Find(u"x"), 1);
  EXPECT_EQ(read.Intern(u"x"), 1);
  EXPECT_EQ(read.Intern(u"new"), 6);
  EXPECT_EQ(read.Find(u"True"), 5);
  read.Clear();
  EXPECT_EQ(read.GetPropertySlot(VX_PROP_NONE, false), -1) << "emptying forgets what was scanned";
}

}  // namespace
