// DES on nettle.
#include "crypto/des_cipher.h"

#include <algorithm>
#include <cstring>

DesCipher::DesCipher(std::span<const std::uint8_t, kKeySize> key) {
  // nettle reports weak keys but builds their schedule all the same; DES
  // defines a result for them, and the key is not ours to reject.
  des_set_key(&schedule_, key.data());
}

DesCipher::~DesCipher() { explicit_bzero(&schedule_, sizeof schedule_); }

void DesCipher::EncryptBlock(std::span<const std::uint8_t, kBlockSize> in,
                             std::span<std::uint8_t, kBlockSize> out) const {
  des_encrypt(&schedule_, kBlockSize, out.data(), in.data());
}

std::size_t DesCipher::PaddedSize(std::size_t length) {
  return (length / kBlockSize + 1) * kBlockSize;
}

std::vector<std::uint8_t> DesCipher::EncryptPadded(std::span<const std::uint8_t> plain) const {
  const std::size_t size = PaddedSize(plain.size());
  std::vector<std::uint8_t> data(size, static_cast<std::uint8_t>(size - plain.size()));
  std::copy(plain.begin(), plain.end(), data.begin());
  // ECB: nettle encrypts every whole block independently, in place.
  des_encrypt(&schedule_, size, data.data(), data.data());
  return data;
}
