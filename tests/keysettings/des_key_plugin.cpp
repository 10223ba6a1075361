// A minimal OEM plug-in whose encryption data holds one DES key for job code,
// "Evld_2" = BIDI_DES_KEY_HEX, so that encrypted feature code can be checked
// through a real dlopen.
#include <cstdint>
#include <cstring>
#include <string>

#include "oem/oem_plugin_abi.h"

static constexpr char16_t kName[] = u"Evld_2";
static constexpr char16_t kValue[] = BIDI_DES_KEY_HEX;

extern "C" {

std::int32_t OEMGetPrinterBitmapInfo() { return 1; }

std::int32_t GetEncryptionData(char16_t** names, char16_t** values, std::uint32_t* count,
                               std::uint32_t* value_length) {
  const auto length = static_cast<std::uint32_t>(std::char_traits<char16_t>::length(kValue));
  if (names != nullptr && values != nullptr && *count >= 1 && *value_length >= length) {
    std::memcpy(names[0], kName, sizeof kName);
    std::memcpy(values[0], kValue, sizeof kValue);
  }
  *count = 1;
  *value_length = length;
  return 1;
}

}  // extern "C"
