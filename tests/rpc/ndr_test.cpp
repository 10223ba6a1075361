// NDR marshalling against captured stubs (including impacket's garbage
// padding) and the table of inconsistent stubs that must be refused.
#include <gtest/gtest.h>

#include "hex.h"
#include "rpc/ndr.h"

namespace rpc::ndr {
namespace {

using bidi::test::Dump;
using bidi::test::Hex;
using bidi::test::Wide;

// Three strings as impacket sends them: "ab ab" fills the pad before the third.
const auto kOpenStub = Hex(R"(
  0e 00 00 00 00 00 00 00 0e 00 00 00              # max 14, offset 0, actual 14
  2f 00 74 00 6d 00 70 00 2f 00 74 00 65 00 73 00
  74 00 2e 00 70 00 70 00 64 00 00 00              # "/tmp/test.ppd" NUL
  0f 00 00 00 00 00 00 00 0f 00 00 00              # 15/0/15
  75 00 73 00 62 00 3a 00 2f 00 2f 00 46 00 61 00
  6b 00 65 00 2f 00 4f 00 6e 00 65 00 00 00        # "usb://Fake/One" NUL
  ab ab                                            # pad
  04 00 00 00 00 00 00 00 04 00 00 00              # 4/0/4
  76 00 70 00 30 00 00 00                          # "vp0" NUL
)");

// Each string is three 32-bit counts followed by its units. The second one takes 12 + 30 = 42
// bytes, so two pad bytes are needed before the third, and the reader has to skip them whatever
// they hold.
TEST(Ndr, PullsStringsAcrossGarbagePadding) {
  WireReader r(kOpenStub);
  std::u16string a, b, c;
  PullString(r, a);
  PullString(r, b);
  PullString(r, c);
  ASSERT_TRUE(r.Ok());
  EXPECT_EQ(a, Wide("/tmp/test.ppd"));
  EXPECT_EQ(b, Wide("usb://Fake/One"));
  EXPECT_EQ(c, Wide("vp0"));
  // Nothing may be left over, which shows that the padding was skipped exactly once.
  EXPECT_EQ(r.Remaining(), 0u);
}

TEST(Ndr, PushesStringsWithZeroPadding) {
  std::vector<std::byte> out;
  WireWriter w(out);
  PushString(w, Wide("/tmp/test.ppd"));
  PushString(w, Wide("usb://Fake/One"));
  PushString(w, Wide("vp0"));
  auto expected = kOpenStub;
  // The first string ends at 0x28 and the second at 0x52, so these are the two pad bytes. The
  // captured stub has ab there, while the writer fills with zeros.
  expected[0x52] = expected[0x53] = std::byte{0};
  EXPECT_EQ(out, expected) << Dump(out);
}

// An empty string still carries its NUL, so its counts are 1/0/1 and it takes 14 bytes plus 2 of
// padding.
TEST(Ndr, EmptyStringsAndNullArray) {
  const auto stub = Hex(R"(
    01 00 00 00 00 00 00 00 01 00 00 00 00 00 ab ab  # "" + pad
    01 00 00 00 00 00 00 00 01 00 00 00 00 00 bf bf  # "" + pad
    07 00 00 00                                      # value 7
  )");
  WireReader r(stub);
  // Filled beforehand, so that the checks below prove the pull replaces old contents.
  std::u16string a = u"x", b = u"y";
  PullString(r, a);
  PullString(r, b);
  EXPECT_EQ(PullU32(r), 7u);
  ASSERT_TRUE(r.Ok());
  EXPECT_TRUE(a.empty());
  EXPECT_TRUE(b.empty());

  // A null array is only a zero count and a zero referent, with no max count or units; the last
  // four bytes are the return value.
  const auto null_result = Hex("00 00 00 00  00 00 00 00  00 00 00 00");
  std::vector<std::byte> out;
  WireWriter w(out);
  PushCountedArray(w, std::nullopt);
  PushU32(w, 0);
  EXPECT_EQ(out, null_result) << Dump(out);
  WireReader back(null_result);
  std::optional<std::u16string> units = u"z";
  PullCountedArray(back, units);
  EXPECT_TRUE(back.Ok());
  EXPECT_FALSE(units.has_value());
}

TEST(Ndr, CountedArrayRoundTrip) {
  // BiDiGetData's answer: 14 units, then the return value aligned to 4.
  const auto expected = Hex(R"(
    0e 00 00 00 00 00 02 00 0e 00 00 00              # count 14, referent, max 14
    2a 00 44 00 75 00 70 00 6c 00 65 00 78 00 00 00
    4e 00 6f 00 6e 00 65 00 00 00 00 00              # "*Duplex\0None\0\0"
    01 00 00 00                                      # return 1
  )");
  // The length must be given, because the text contains NULs and would otherwise end after
  // "*Duplex": 7 + 1 + 4 + 2 units make 14.
  std::u16string text(u"*Duplex\0None\0\0", 14);
  std::vector<std::byte> out;
  WireWriter w(out);
  PushCountedArray(w, text);
  PushU32(w, 1);
  EXPECT_EQ(out, expected) << Dump(out);

  WireReader r(expected);
  std::optional<std::u16string> units;
  PullCountedArray(r, units);
  EXPECT_EQ(PullU32(r), 1u);
  ASSERT_TRUE(r.Ok());
  EXPECT_EQ(units, text);
}

// The handle is 20 bytes, a 32-bit attributes field and a UUID. The attributes are zero here, yet
// the handle must not count as null.
TEST(Ndr, ContextHandleRoundTrip) {
  const auto bytes = Hex("00 00 00 00 ee 22 35 38 8b 4f e7 41 ab b4 d1 06 f2 39 6e 61");
  WireReader r(bytes);
  ContextHandle handle;
  PullContextHandle(r, handle);
  ASSERT_TRUE(r.Ok());
  EXPECT_FALSE(handle.IsNull());
  std::vector<std::byte> out;
  WireWriter w(out);
  PushContextHandle(w, handle);
  EXPECT_EQ(out, bytes);
  EXPECT_TRUE(ContextHandle{}.IsNull());
}

// Counts are in 16-bit units: "units past end" claims 3, or 6 bytes, where only 4 follow. "huge
// count" is a number whose size in bytes no longer fits in 32 bits. "actual 0" is refused because
// even an empty string needs its NUL.
TEST(Ndr, RefusesInconsistentStubs) {
  struct Case {
    const char* name;
    const char* hex;
    bool array;  // PullCountedArray, else PullString
  } cases[] = {
      {"empty stub", "", false},
      {"max only", "02 00 00 00", false},
      {"offset not 0", "02 00 00 00 01 00 00 00 01 00 00 00 00 00", false},
      {"actual 0", "02 00 00 00 00 00 00 00 00 00 00 00", false},
      {"actual above max", "01 00 00 00 00 00 00 00 02 00 00 00 41 00 00 00", false},
      {"no NUL", "02 00 00 00 00 00 00 00 02 00 00 00 41 00 42 00", false},
      {"units past end", "03 00 00 00 00 00 00 00 03 00 00 00 41 00 00 00", false},
      {"huge count", "ff ff ff ff 00 00 00 00 ff ff ff ff 41 00 00 00", false},
      {"max != count", "02 00 00 00 01 00 00 00 03 00 00 00 41 00 42 00", true},
      {"negative count", "ff ff ff ff 01 00 00 00 ff ff ff ff", true},
      {"array past end", "04 00 00 00 01 00 00 00 04 00 00 00 41 00", true},
      {"referent only", "02 00 00 00 01 00 00 00", true},
  };
  for (const auto& c : cases) {
    auto bytes = Hex(c.hex);
    WireReader r(bytes);
    if (c.array) {
      std::optional<std::u16string> units;
      PullCountedArray(r, units);
    } else {
      std::u16string text;
      PullString(r, text);
    }
    // Only the reader's state is checked, so the test promises nothing about the output after a
    // failed pull.
    EXPECT_FALSE(r.Ok()) << c.name;
  }
}

}  // namespace
}  // namespace rpc::ndr
