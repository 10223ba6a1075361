// Password cipher on nettle's MD5 and RC4.
#include "crypto/crypto.h"

#include <nettle/arcfour.h>
#include <nettle/md5.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <string_view>

#include "foundation/hex.h"

// The provider keeps the first 40 bits of the digest and, for this key length,
// pads them with eleven zero bytes of salt into a 128-bit RC4 key. Cipher texts
// stored or exchanged by other components depend on exactly this key.
static constexpr std::size_t kDerivedKeyBytes = kPasswordKeyBits / 8;

// The decoder reads any character as some digit; a cipher text with anything
// but hex digits was damaged or never ours, and is refused.
static bool HasHexDigitPairs(std::u16string_view text, std::size_t pairs) {
  return std::all_of(text.begin(), text.begin() + 2 * pairs, [](char16_t c) {
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f');
  });
}

Crypto::Crypto(const char16_t* pass_phrase, std::uint32_t algorithm, std::uint32_t key_bits) {
  if (!pass_phrase || !*pass_phrase) return;
  if (algorithm != kCalgRc4 || key_bits != kPasswordKeyBits) return;
  const std::u16string_view phrase(pass_phrase);
  md5_ctx md5;
  md5_init(&md5);
  for (char16_t unit : phrase) {
    const std::uint8_t le[2] = {static_cast<std::uint8_t>(unit & 0xFF),
                                static_cast<std::uint8_t>(unit >> 8)};
    md5_update(&md5, sizeof le, le);
  }
  std::uint8_t digest[MD5_DIGEST_SIZE];
  md5_digest(&md5, sizeof digest, digest);
  std::memcpy(key_.data(), digest, kDerivedKeyBytes);
  explicit_bzero(digest, sizeof digest);
  explicit_bzero(&md5, sizeof md5);
  has_key_ = true;
}

Crypto::~Crypto() { explicit_bzero(key_.data(), key_.size()); }

void Crypto::Crypt(std::uint8_t* bytes, std::size_t size) const {
  // A fresh key stream per call: the provider resets the key after a final block.
  arcfour_ctx rc4;
  arcfour_set_key(&rc4, key_.size(), key_.data());
  arcfour_crypt(&rc4, size, bytes, bytes);
  explicit_bzero(&rc4, sizeof rc4);
}

std::optional<std::u16string> Crypto::EncryptText(const char16_t* text) const {
  if (!has_key_ || !text) return std::nullopt;
  const std::u16string_view plain(text);
  // The hex helpers count in int.
  if (plain.size() >= INT_MAX / 4) return std::nullopt;
  // The terminator is enciphered too: other components expect it.
  const int size = static_cast<int>(2 * (plain.size() + 1));
  WipedBuffer<std::uint8_t> bytes(size);
  for (std::size_t i = 0; i < plain.size(); ++i) {
    bytes.data()[2 * i] = static_cast<std::uint8_t>(plain[i] & 0xFF);
    bytes.data()[2 * i + 1] = static_cast<std::uint8_t>(plain[i] >> 8);
  }
  Crypt(bytes.data(), bytes.size());
  std::u16string hex(2 * size, u'\0');
  if (BytesToHex(bytes.data(), size, hex.data(), 2 * size) != 2 * size) return std::nullopt;
  return hex;
}

std::optional<WipedBuffer<char16_t>> Crypto::DecryptText(const char16_t* hex) const {
  if (!has_key_ || !hex) return std::nullopt;
  const std::u16string_view digits(hex);
  const std::size_t size = digits.size() / 2;
  if (size == 0 || size > INT_MAX || !HasHexDigitPairs(digits, size)) return std::nullopt;
  WipedBuffer<std::uint8_t> bytes(size);
  if (HexToBytes(hex, bytes.data(), static_cast<int>(size)) != static_cast<int>(size)) {
    return std::nullopt;
  }
  Crypt(bytes.data(), size);
  // Zero-filled, so an odd last byte gets a zero high byte and a NUL follows.
  WipedBuffer<char16_t> text((size + 1) / 2 + 1);
  for (std::size_t i = 0; i < size; ++i) {
    text.data()[i / 2] |= static_cast<char16_t>(bytes.data()[i] << (i % 2 ? 8 : 0));
  }
  return text;
}
