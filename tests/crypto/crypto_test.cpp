// Password cipher: key derivation known answers, round trips and failures.
#include "crypto/crypto.h"

#include <gtest/gtest.h>
#include <nettle/arcfour.h>
#include <nettle/md5.h>

#include <string>

#include "hex_test_util.h"

namespace {

using bidi::test::BytesOf;
using bidi::test::HexOf;

// The known answers in these tests belong to this phrase, letter case included: the lower-case
// "a3c" goes into the key digest as it stands.
constexpr char16_t kDefault[] = u"5B0A7F42-D1E9-4a3c-B7E5-60D4A9F1C82E";

// Cuts each unit to one char, which keeps the value of ASCII text such as hex digits; other units
// may lose their high bits, so use it beyond ASCII for failure messages alone.
std::string Narrow(const std::u16string& ascii) {
  return std::string(ascii.begin(), ascii.end());
}

// A failed encryption comes back as "<null>", which no hex string can equal, so a comparison fails
// with readable text instead of reading an empty optional.
std::u16string Encrypt(const char16_t* text, const char16_t* pass_phrase = kDefault) {
  const Crypto crypto(pass_phrase, kCalgRc4, kPasswordKeyBits);
  return crypto.EncryptText(text).value_or(u"<null>");
}

// Builds the result from a bare pointer, so it ends at the first zero unit and relies on
// DecryptText ending its data with one. Whatever follows an earlier zero would go unseen; a test
// of the exact size must look at the returned data itself.
std::u16string Decrypt(const char16_t* hex) {
  const Crypto crypto(kDefault, kCalgRc4, kPasswordKeyBits);
  const auto plain = crypto.DecryptText(hex);
  return plain ? std::u16string(plain->data()) : u"<null>";
}

TEST(Crypto, DerivesSaltedFortyBitRc4Key) {
  // The terminator is encrypted too: "abc" gives 3 + 1 units, 8 bytes, 16 digits, and the empty
  // text still gives 4. The values fit together: 'a' is the bytes 61 00, and C273 xor 6100 is
  // A373, the key stream that the zero unit of the empty text shows directly.
  EXPECT_EQ(Encrypt(u"abc"), u"C273DAB8D02DC155");
  EXPECT_EQ(Encrypt(u""), u"A373");
  // A bare 5-byte key without the zero salt would give this.
  EXPECT_NE(Encrypt(u"abc"), u"7629E35119460BCB");
}

TEST(Crypto, KeyIsDigestPrefixWithZeroSaltOverLongText) {
  std::string units;
  // Lays the phrase out as UTF-16 little-endian, low byte then zero, and stops before the
  // terminator, which is not part of the digest.
  for (const char16_t* p = kDefault; *p; ++p) units += {static_cast<char>(*p), '\0'};
  md5_ctx md5;
  md5_init(&md5);
  md5_update(&md5, units.size(), reinterpret_cast<const std::uint8_t*>(units.data()));
  std::vector<std::uint8_t> digest(MD5_DIGEST_SIZE);
  md5_digest(&md5, digest.size(), digest.data());
  ASSERT_EQ(HexOf(digest), "11F657A3D0009C6FEF38D98FF5283107");

  // Every byte of a long key stream matches RC4 under 11F657A3D0 + 11 zeros.
  const std::u16string text(300, u'\u00E9');
  // 300 units and the terminator make 602 bytes, more than twice the 256 entries of the RC4 state,
  // so an error that shows late in the stream is caught as well.
  std::vector<std::uint8_t> expected;
  for (char16_t c : text)
    expected.insert(expected.end(),
                    {static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(c >> 8)});
  expected.insert(expected.end(), {0, 0});
  const auto key = BytesOf("11F657A3D00000000000000000000000");
  arcfour_ctx rc4;
  arcfour_set_key(&rc4, key.size(), key.data());
  arcfour_crypt(&rc4, expected.size(), expected.data(), expected.data());
  EXPECT_EQ(Narrow(Encrypt(text.c_str())), HexOf(expected));
}

TEST(Crypto, RoundTripsTexts) {
  const std::u16string texts[] = {
      u"",
      u"abc",
      u"Grüße aus Köln",
      u"日本語のパスワード",
      u"\U0001D11E clef",
      std::u16string(200, u'x'),
  };
  for (const auto& text : texts) {
    const std::u16string cipher = Encrypt(text.c_str());
    // Four digits for each UTF-16 unit, terminator included. The clef outside the basic plane
    // counts as two units, so that text has 7 units and 32 digits.
    EXPECT_EQ(cipher.size(), 4 * (text.size() + 1));
    EXPECT_EQ(Decrypt(cipher.c_str()), text);
  }
}

TEST(Crypto, EqualTextsGiveEqualCipherTexts) {
  const Crypto crypto(kDefault, kCalgRc4, kPasswordKeyBits);
  // One object encrypts twice, so the key stream has to restart with each call; state carried over
  // from the first call would change the second result.
  EXPECT_EQ(crypto.EncryptText(u"secret"), crypto.EncryptText(u"secret"));
  EXPECT_NE(Encrypt(u"secret"), Encrypt(u"secret", u"00000000-0000-0000-0000-000000000000"));
}

TEST(Crypto, DecryptsLowerCaseHex) {
  EXPECT_EQ(Decrypt(u"c273dab8d02dc155"), u"abc");
  EXPECT_EQ(Decrypt(u"C273dab8D02dc155"), u"abc");
}

TEST(Crypto, DecryptsCutCipherTextToPrefix) {
  // A password field keeps 4 × L + 1 digits of a value of declared length L.
  const std::u16string eight = Encrypt(u"12345678");
  // 33 digits are 16 whole bytes and one spare digit: eight units without their terminator, which
  // decryption has to supply. With nine characters the same cut drops the ninth.
  EXPECT_EQ(Decrypt(eight.substr(0, 33).c_str()), u"12345678");
  const std::u16string nine = Encrypt(u"123456789");
  EXPECT_EQ(Decrypt(nine.substr(0, 33).c_str()), u"12345678");
}

TEST(Crypto, OddByteCountEndsInZeroHighByte) {
  // The first three cipher bytes of "abc" decipher to 61 00 62: 'a', then 'b'
  // from a lone low byte, then the terminator.
  const Crypto crypto(kDefault, kCalgRc4, kPasswordKeyBits);
  const auto plain = crypto.DecryptText(u"C273DA");
  ASSERT_TRUE(plain);
  ASSERT_EQ(plain->size(), 3u);
  EXPECT_EQ(plain->data()[0], u'a');
  EXPECT_EQ(plain->data()[1], u'b');
  EXPECT_EQ(plain->data()[2], u'\0');
}

TEST(Crypto, FailsCleanly) {
  // Each of these four differs from a working cipher in one argument, so each refusal has a single
  // cause. Construction itself reports nothing; HasKey and the empty results do.
  const Crypto no_phrase(nullptr, kCalgRc4, kPasswordKeyBits);
  const Crypto empty_phrase(u"", kCalgRc4, kPasswordKeyBits);
  const Crypto other_algorithm(kDefault, 0x6602, kPasswordKeyBits);
  const Crypto other_length(kDefault, kCalgRc4, 128);
  for (const Crypto* crypto : {&no_phrase, &empty_phrase, &other_algorithm, &other_length}) {
    EXPECT_FALSE(crypto->HasKey());
    EXPECT_FALSE(crypto->EncryptText(u"abc"));
    EXPECT_FALSE(crypto->DecryptText(u"C273DAB8D02DC155"));
  }
  const Crypto crypto(kDefault, kCalgRc4, kPasswordKeyBits);
  EXPECT_TRUE(crypto.HasKey());
  EXPECT_FALSE(crypto.EncryptText(nullptr));
  // A lone digit holds no whole byte and is refused, unlike a spare digit after whole bytes.
  // U+0133 has the low byte 33, the code of '3', so a check that looked at low bytes alone would
  // take it for a digit.
  for (const char16_t* bad :
       {static_cast<const char16_t*>(nullptr), u"", u"C", u"C2 3", u"G273", u"C2\u01333"}) {
    EXPECT_FALSE(crypto.DecryptText(bad)) << (bad ? Narrow(bad) : "null");
  }
  // An odd last digit is ignored rather than refused.
  EXPECT_EQ(Decrypt(u"C273DAB8D02DC155F"), u"abc");
}

}  // namespace
