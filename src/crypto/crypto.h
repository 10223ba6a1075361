// The password cipher: a key derived from a pass phrase (MD5 of its UTF-16LE
// units, then the 40-bit RC4 key derivation of the platform provider the other
// components use) turns wide texts into upper-case hexadecimal cipher text and
// back. User names and passwords are kept and exchanged in that form.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "crypto/wiped_buffer.h"

/// Algorithm identifier of RC4, the only cipher `Crypto` derives keys for.
inline constexpr std::uint32_t kCalgRc4 = 0x6801;
/// Key length in bits used by every caller of the password cipher.
inline constexpr std::uint32_t kPasswordKeyBits = 40;

/// A derived cipher key for one encryption or decryption. Every operation
/// starts from a fresh key stream, so equal texts give equal cipher texts.
/// Not synchronised: build one per call and thread. The key bytes are wiped
/// when the object is destroyed.
class Crypto final {
 public:
  /// Size of the RC4 key: the digest's first five bytes (40 bits) followed by
  /// eleven zero bytes of salt, as the provider pads short keys.
  static constexpr std::size_t kRc4KeySize = 16;

  /// Derives the key.
  /// \param [in] pass_phrase NUL-terminated; null or empty gives no key.
  /// \param [in] algorithm only `kCalgRc4` is supported; others give no key.
  /// \param [in] key_bits only `kPasswordKeyBits` is supported; others give
  ///   no key.
  /// Without a key every operation returns nullopt.
  Crypto(const char16_t* pass_phrase, std::uint32_t algorithm, std::uint32_t key_bits);
  ~Crypto();
  Crypto(const Crypto&) = delete;
  Crypto& operator=(const Crypto&) = delete;

  /// Whether the derivation succeeded.
  bool HasKey() const { return has_key_; }

  /// Enciphers the text's UTF-16LE units including the terminating NUL.
  /// \param [in] text NUL-terminated, or null.
  /// \return 4 × (length + 1) upper-case hex digits, or nullopt without a key
  ///   or text.
  std::optional<std::u16string> EncryptText(const char16_t* text) const;

  /// Deciphers hexadecimal cipher text (either case; an odd last digit is
  /// ignored). The plain bytes are read as UTF-16LE units (an odd last byte
  /// forms a unit with a zero high byte) and followed by at least one NUL
  /// unit, so `data()` is a NUL-terminated wide text.
  /// \param [in] hex NUL-terminated, or null.
  /// \return the plain text, wiped when freed; nullopt without a key or text,
  ///   for fewer than two digits, or when a digit is not hexadecimal. Cipher
  ///   text made with another pass phrase gives meaningless text, undetected.
  std::optional<WipedBuffer<char16_t>> DecryptText(const char16_t* hex) const;

 private:
  void Crypt(std::uint8_t* bytes, std::size_t size) const;

  std::array<std::uint8_t, kRc4KeySize> key_{};
  bool has_key_ = false;
};
