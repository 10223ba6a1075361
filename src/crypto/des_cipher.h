// DES encryption (FIPS 46-3) of single blocks and of PKCS #5 padded data in
// electronic code book mode. Encrypted job code is made with it, keyed by
// material from an OEM plug-in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include <nettle/des.h>

/// One DES encryption key schedule. Each object owns its schedule, so
/// threads that use objects of their own never interfere; one object may be
/// used by several threads at once for encryption only (the operations are
/// const). The schedule is wiped when the object is destroyed.
class DesCipher final {
 public:
  static constexpr std::size_t kKeySize = 8;
  static constexpr std::size_t kBlockSize = 8;

  /// Builds the schedule from 8 key bytes. The parity bit of each byte is
  /// ignored, as DES defines; weak keys are used as they are.
  explicit DesCipher(std::span<const std::uint8_t, kKeySize> key);
  ~DesCipher();
  DesCipher(const DesCipher&) = delete;
  DesCipher& operator=(const DesCipher&) = delete;

  /// Encrypts one block: standard DES on byte strings.
  /// \param [in] in, [out] out may be the same place.
  void EncryptBlock(std::span<const std::uint8_t, kBlockSize> in,
                    std::span<std::uint8_t, kBlockSize> out) const;

  /// Size of `length` bytes after PKCS #5 padding: the next multiple of 8
  /// above `length` (a full block of padding when it already is one).
  static std::size_t PaddedSize(std::size_t length);

  /// Pads `plain` with 1 to 8 bytes whose value is the number of padding bytes
  /// and encrypts every block on its own (ECB).
  /// \return `PaddedSize(plain.size())` cipher bytes.
  std::vector<std::uint8_t> EncryptPadded(std::span<const std::uint8_t> plain) const;

 private:
  des_ctx schedule_;
};
