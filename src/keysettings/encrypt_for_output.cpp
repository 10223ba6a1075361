// DES cipher text of job-code values. The key and the plain bytes are secrets,
// so the copies made here are wiped before they are freed.
#include "keysettings/encrypt_for_output.h"

#include <string.h>

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "crypto/des_cipher.h"
#include "crypto/wiped_buffer.h"
#include "foundation/hex.h"
#include "foundation/str_util.h"
#include "keysettings/code_text.h"
#include "oem/oem_interface.h"

// The cipher bytes of \p plain, or nullopt without a key of 8 bytes or more.
static std::optional<std::vector<uint8_t>> EncryptBytes(const COEMInterface& oem, std::string_view plain) {
  const std::size_t key_size = oem.GetEncryptionValue(kOutputKeyName, nullptr, 0);
  if (key_size < DesCipher::kKeySize) return std::nullopt;
  WipedBuffer<uint8_t> key(key_size);
  // The second call reports its own size, so it is checked again before the key bytes are used. A
  // longer key is accepted, but only its first kKeySize bytes go into the cipher.
  if (oem.GetEncryptionValue(kOutputKeyName, key.data(), key.size()) < DesCipher::kKeySize) return std::nullopt;
  const DesCipher cipher(std::span<const uint8_t, DesCipher::kKeySize>(key.data(), DesCipher::kKeySize));
  return cipher.EncryptPadded(std::span(reinterpret_cast<const uint8_t*>(plain.data()), plain.size()));
}

// Writes two hex digits per cipher byte. If the padded size is 16, a null buffer returns 33, room
// for the NUL included, while a successful write returns 32 without it. A capacity of 32 is
// refused.
template <class C>
static uint32_t EncryptBytesForOutput(const COEMInterface& oem, std::string_view plain, C* buffer,
                                      uint32_t capacity) {
  const uint64_t digits = 2 * uint64_t{DesCipher::PaddedSize(plain.size())};
  // Keeps the casts to int below and the digits + 1 of the size query in range.
  if (digits >= INT32_MAX) return 0;
  // Answered before the key is fetched, so a size returned here does not promise that encryption
  // will succeed.
  if (buffer == nullptr) return static_cast<uint32_t>(digits + 1);
  if (digits >= capacity) return 0;
  const std::optional<std::vector<uint8_t>> cipher = EncryptBytes(oem, plain);
  // The capacity check relied on the predicted size, so a cipher text of another length must not
  // be copied.
  if (!cipher.has_value() || cipher->size() * 2 != digits) return 0;
  std::u16string hex(digits, u'\0');
  if (BytesToHex(cipher->data(), static_cast<int>(cipher->size()), hex.data(), static_cast<int>(digits)) == 0) {
    return 0;
  }
  std::copy(hex.begin(), hex.end(), buffer);
  buffer[digits] = 0;
  return static_cast<uint32_t>(digits);
}

uint32_t EncryptForOutput(const COEMInterface* oem, const char16_t* value, char16_t* buffer, uint32_t capacity) {
  if (oem == nullptr || value == nullptr) return 0;
  std::optional<std::string> plain = NarrowForCodePage(CP_THREAD_ACP, value);
  if (!plain.has_value()) return 0;
  const uint32_t result = EncryptBytesForOutput(*oem, *plain, buffer, capacity);
  // The result is held in a variable so that the plain copy is wiped whether or not encryption
  // succeeded.
  explicit_bzero(plain->data(), plain->size());
  return result;
}

uint32_t EncryptForOutput(const COEMInterface* oem, const char* value, char* buffer, uint32_t capacity) {
  if (oem == nullptr || value == nullptr) return 0;
  // The narrow value is encrypted byte for byte, with no code-page conversion and so no copy to
  // wipe here.
  return EncryptBytesForOutput(*oem, value, buffer, capacity);
}
