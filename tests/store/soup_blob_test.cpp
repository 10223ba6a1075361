// The soup blob byte for byte, and the checks a blob from outside must pass.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "store/str_soup.h"

namespace {

using Soup = CStrSoupTmplt<LessSensitive>;
using Bytes = std::vector<uint8_t>;

// Sixteen bytes go on a line, so a failed comparison shows where two blobs part. Each byte becomes
// two digits and a separator, which with the closing NUL fills the four chars of unit exactly.
std::string Hex(const Bytes& bytes) {
  std::string hex;
  char unit[4];
  for (size_t i = 0; i < bytes.size(); ++i) {
    std::snprintf(unit, sizeof unit, "%02X%c", bytes[i], i % 16 == 15 ? '\n' : ' ');
    hex += unit;
  }
  return hex;
}

// Asks for the size, then writes, as callers do.
Bytes BlobOf(Soup& soup) {
  // A null buffer makes Serialize report the size it needs without writing.
  Bytes blob(soup.Serialize(nullptr, 0));
  blob.resize(soup.Serialize(blob.data(), static_cast<uint32_t>(blob.size())));
  return blob;
}

// Uses Add rather than Intern, so a repeated text gets a slot of its own and list positions equal
// slot numbers in an empty soup.
Soup& Filled(Soup& soup, std::initializer_list<const char16_t*> texts) {
  for (const char16_t* text : texts) soup.Add(text);
  return soup;
}

// Slots are read in order up to GetCount, which keeps GetString from returning null for a slot out
// of range.
std::vector<std::u16string> Texts(Soup& soup) {
  std::vector<std::u16string> texts;
  for (uint32_t slot = 0; slot < soup.GetCount(); ++slot) texts.emplace_back(soup.GetString(slot));
  return texts;
}

// Stores the lowest byte first whatever the host's byte order: 61 becomes 3D 00 00 00.
void Put32(Bytes& blob, size_t offset, uint32_t value) {
  // at(): g++ 12 at -O3 warns falsely (-Wstringop-overflow) with [].
  for (int i = 0; i < 4; ++i) blob.at(offset + i) = static_cast<uint8_t>(value >> (8 * i));
}

// A well-formed blob of raw UTF-8 strings, written independently of the soup.
Bytes RawBlob(std::initializer_list<std::string_view> strings) {
  // The header takes 48 bytes and the table 4 per string, all zero at first. For {"a", "bc"} the
  // strings therefore start at 56 and 58, and the blob ends at 61.
  Bytes blob(48 + 4 * strings.size(), 0);
  size_t slot = 0;
  for (std::string_view text : strings) {
    // The offset must be taken before the text is appended, while the blob's size is still where
    // that text will start.
    Put32(blob, 48 + 4 * slot++, static_cast<uint32_t>(blob.size()));
    blob.insert(blob.end(), text.begin(), text.end());
    blob.push_back(0);
  }
  // The header is filled last because the total length is known only once all strings are in.
  Put32(blob, 0, 48);
  Put32(blob, 4, static_cast<uint32_t>(4 * strings.size()));
  Put32(blob, 8, static_cast<uint32_t>(blob.size()));
  Put32(blob, 12, static_cast<uint32_t>(strings.size()));
  return blob;
}

// Bytes 16 to 47 of the header, after its four numbers.
const Bytes kHeaderZeros(32, 0);

Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

TEST(SoupBlobTest, EmptySoupIs48Bytes) {
  Soup soup;
  const Bytes expected = Concat({{
                                     0x30, 0, 0, 0,  // header length 48
                                     0, 0, 0, 0,     // table length 0
                                     0x30, 0, 0, 0,  // total length 48
                                     0, 0, 0, 0,     // count 0
                                 },
                                 kHeaderZeros});
  EXPECT_EQ(Hex(BlobOf(soup)), Hex(expected));
}

TEST(SoupBlobTest, TwoTextsAre61Bytes) {
  Soup soup;
  Filled(soup, {u"a", u"bc"});
  const Bytes expected = Concat({{
                                     0x30, 0, 0, 0,  // header length 48
                                     8, 0, 0, 0,     // table length 2 x 4
                                     0x3D, 0, 0, 0,  // total length 61
                                     2, 0, 0, 0,     // count 2
                                 },
                                 kHeaderZeros,
                                 {
                                     0x38, 0, 0, 0,     // slot 0 at 56
                                     0x3A, 0, 0, 0,     // slot 1 at 58
                                     'a', 0,            // slot 0
                                     'b', 'c', 0,       // slot 1
                                 }});
  // 48 for the header, 8 for the table, 2 for "a" and 3 for "bc", NULs included.
  EXPECT_EQ(soup.Serialize(nullptr, 0), 61u);
  EXPECT_EQ(Hex(BlobOf(soup)), Hex(expected));
}

// A buffer that holds the table but not every string gets the strings that
// fit, in slot order; a later, shorter string may still fit.
TEST(SoupBlobTest, PartialWriteLeavesTableEntriesZero) {
  Soup soup;
  Filled(soup, {u"long", u"x", u"yz"});
  // After header and table 2 bytes remain: "long" needs 5, "x" takes exactly 2, and "yz" needs 3.
  // The 0xEE fill shows that entries of skipped strings are really written as zero, not just left
  // alone.
  Bytes blob(48 + 12 + 2, 0xEE);
  EXPECT_EQ(soup.Serialize(blob.data(), static_cast<uint32_t>(blob.size())), 62u);
  const Bytes expected = Concat({{
                                     0x30, 0, 0, 0,  // header length 48
                                     12, 0, 0, 0,    // table length 3 x 4
                                     0x3E, 0, 0, 0,  // total length 62
                                     3, 0, 0, 0,     // count 3, unwritten slots included
                                 },
                                 kHeaderZeros,
                                 {
                                     0, 0, 0, 0,     // "long" did not fit
                                     0x3C, 0, 0, 0,  // slot 1 at 60
                                     0, 0, 0, 0,     // "yz" no longer fits
                                     'x', 0,
                                 }});
  EXPECT_EQ(Hex(blob), Hex(expected));

  Soup read;
  // A zero entry reads back as an empty text, so "x" keeps slot 1.
  ASSERT_EQ(read.Deserialize(blob.data(), static_cast<uint32_t>(blob.size())), 1);
  EXPECT_EQ(Texts(read), (std::vector<std::u16string>{u"", u"x", u""}));
}

TEST(SoupBlobTest, TooSmallForTheTableWritesNothing) {
  Soup soup;
  Filled(soup, {u"a", u"b"});
  // One byte short of header plus table, 48 + 2 x 4 = 56. The call returns those 56 bytes, not the
  // 60 the whole blob needs, and leaves the fill untouched.
  Bytes blob(55, 0xEE);
  EXPECT_EQ(soup.Serialize(blob.data(), 55), 56u);
  EXPECT_EQ(blob, Bytes(55, 0xEE));
}

TEST(SoupBlobTest, RoundTripKeepsSlotsAndNonAsciiText) {
  Soup soup;
  // Covers UTF-8 sequences of one to four bytes, the last from a surrogate pair, and an empty
  // text. "*PageSize" stands in slots 0 and 5, and Find must name the newer one after reading too.
  Filled(soup, {u"*PageSize", u"\u00e9t\u00e9", u"\u65e5\u672c", u"\U0001F600", u"", u"*PageSize"});
  const Bytes blob = BlobOf(soup);
  Soup read;
  read.Intern(u"replaced");
  ASSERT_EQ(read.Deserialize(blob.data(), static_cast<uint32_t>(blob.size())), 1);
  EXPECT_EQ(Texts(read), Texts(soup));
  EXPECT_EQ(read.Find(u"*PageSize"), 5);
  EXPECT_EQ(read.Find(u"replaced"), -1);
}

TEST(SoupBlobTest, UnpairedSurrogateIsWrittenAsReplacement) {
  Soup soup;
  // 0xD800 opens a surrogate pair, but 'b' cannot complete it.
  const char16_t lone[] = {u'a', 0xD800, u'b', 0};
  soup.Add(lone);
  const Bytes blob = BlobOf(soup);
  // The text starts at 52, after the header and one table entry. EF BF BD is U+FFFD in UTF-8, so
  // the lone unit itself does not survive the round trip.
  EXPECT_EQ(Hex(Bytes(blob.begin() + 52, blob.end())), Hex({'a', 0xEF, 0xBF, 0xBD, 'b', 0}));
  Soup read;
  ASSERT_EQ(read.Deserialize(blob.data(), static_cast<uint32_t>(blob.size())), 1);
  EXPECT_EQ(Texts(read), (std::vector<std::u16string>{u"a\ufffdb"}));
}

TEST(SoupBlobTest, DuplicateTextsKeepTwoSlots) {
  const Bytes blob = RawBlob({"x", "y", "x"});
  Soup soup;
  ASSERT_EQ(soup.Deserialize(blob.data(), static_cast<uint32_t>(blob.size())), 1);
  EXPECT_EQ(Texts(soup), (std::vector<std::u16string>{u"x", u"y", u"x"}));
  EXPECT_EQ(soup.Find(u"x"), 2);
}

// Blobs the reader accepts although they did not come from our writer.
TEST(SoupBlobTest, AcceptedOddBlobs) {
  struct Case {
    const char* name;
    Bytes blob;
    std::vector<std::u16string> texts;
  };
  Bytes entry_past_end = RawBlob({"a", "bc"});
  Put32(entry_past_end, 48, 61);  // offset == size: empty text
  Bytes entry_zero = RawBlob({"a", "bc"});
  // Byte 52 is the entry of slot 1, so only "bc" turns into an empty text.
  Put32(entry_zero, 52, 0);
  Bytes short_header = RawBlob({"a", "bc"});
  // The count, in bytes 12 to 15, still lies inside a 16-byte header, so both slots exist. Their
  // entries come from bytes 16 to 23 and are zero.
  Put32(short_header, 0, 16);  // table read from byte 16, where zeros are
  Bytes no_header = RawBlob({"a"});
  Put32(no_header, 0, 0);  // count not copied: no slots
  const Case cases[] = {
      {"entry past the end", entry_past_end, {u"", u"bc"}},
      {"entry zero", entry_zero, {u"a", u""}},
      {"header length 16", short_header, {u"", u""}},
      {"header length 0", no_header, {}},
      {"trailing bytes", Concat({RawBlob({"a"}), {1, 2, 3}}), {u"a"}},
  };
  for (const Case& c : cases) {
    Soup soup;
    // The old text must vanish in each case, even when the blob yields no slots.
    soup.Intern(u"old");
    ASSERT_EQ(soup.Deserialize(c.blob.data(), static_cast<uint32_t>(c.blob.size())), 1) << c.name;
    EXPECT_EQ(Texts(soup), c.texts) << c.name;
  }
}

// A rejected blob leaves the soup exactly as it was.
TEST(SoupBlobTest, RejectedBlobsLeaveTheSoupUnchanged) {
  struct Case {
    const char* name;
    Bytes blob;
  };
  // 61 bytes long; the cases below each damage one thing in it.
  const Bytes good = RawBlob({"a", "bc"});
  Bytes header_52 = good;
  Put32(header_52, 0, 52);
  // One more than the bytes supplied. A total below the size is accepted, as the trailing bytes
  // case above shows.
  Bytes total_past_size = good;
  Put32(total_past_size, 8, 62);
  Bytes table_past_size = good;
  Put32(table_past_size, 12, 4);  // 48 + 16 > 61 bytes
  // In 32-bit arithmetic 4 x 0xFFFFFFFF wraps to 0xFFFFFFFC, and adding 48 gives 44, which would
  // seem to fit in 61 bytes. The size check must not wrap.
  Bytes huge_count = good;
  Put32(huge_count, 12, 0xFFFFFFFF);
  // Overwrites the final NUL, so the last string runs to the end of the blob unterminated.
  Bytes no_nul = good;
  no_nul.back() = 'd';
  // In the UTF-8 cases, C3 announces a second byte but meets the NUL, C0 80 spells U+0000 in two
  // bytes, and ED A0 80 encodes the surrogate U+D800.
  const Case cases[] = {
      {"size below 48", Bytes(good.begin(), good.begin() + 47)},
      {"header length 52", header_52},
      {"total length past size", total_past_size},
      {"offset table past size", table_past_size},
      {"count near 2^32", huge_count},
      {"string without NUL", no_nul},
      {"invalid byte", RawBlob({"ok", "\xFF"})},
      {"truncated sequence", RawBlob({"\xC3"})},
      {"overlong NUL", RawBlob({"\xC0\x80"})},
      {"encoded surrogate", RawBlob({"\xED\xA0\x80"})},
  };
  for (const Case& c : cases) {
    Soup soup;
    soup.Intern(u"kept");
    // Resolving a property adds "None" as slot 1, so each rejection is checked against a
    // remembered property slot as well as the texts.
    const SoupSlotID none = soup.GetPropertySlot(VX_PROP_NONE, true);
    EXPECT_EQ(soup.Deserialize(c.blob.data(), static_cast<uint32_t>(c.blob.size())), 0) << c.name;
    EXPECT_EQ(Texts(soup), (std::vector<std::u16string>{u"kept", u"None"})) << c.name;
    EXPECT_EQ(soup.GetPropertySlot(VX_PROP_NONE, false), none) << c.name;
  }
  Soup soup;
  // A null pointer is rejected even though the stated size would cover a header.
  EXPECT_EQ(soup.Deserialize(nullptr, 100), 0);
}

// "None" sits in slot 0 before the read and in slot 1 after it. A remembered 0 would now name "x".
TEST(SoupBlobTest, DeserializeForgetsResolvedPropertySlots) {
  Soup soup;
  EXPECT_EQ(soup.GetPropertySlot(VX_PROP_NONE, true), 0);
  const Bytes blob = RawBlob({"x", "None"});
  ASSERT_EQ(soup.Deserialize(blob.data(), static_cast<uint32_t>(blob.size())), 1);
  EXPECT_EQ(soup.GetPropertySlot(VX_PROP_NONE, true), 1);
}

}  // namespace
