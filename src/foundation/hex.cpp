// Hexadecimal encoding and decoding of byte strings.
#include "foundation/hex.h"

#include <climits>
#include <string>

int BytesToHex(const std::uint8_t* bytes, int length, char16_t* out, int capacity) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  if (length < 0 || length > INT_MAX / 2) return 0;
  const int needed = 2 * length;
  if (out == nullptr) return needed;
  if (length == 0 || bytes == nullptr || capacity < needed) return 0;
  for (int i = 0; i < length; ++i) {
    out[2 * i] = static_cast<char16_t>(kDigits[bytes[i] >> 4]);
    out[2 * i + 1] = static_cast<char16_t>(kDigits[bytes[i] & 0x0F]);
  }
  return needed;
}

// Value of one digit as the decoder has always read it: no validation, so a
// stray character still yields a (meaningless) byte rather than a failure.
static unsigned HexDigitValue(char16_t c) {
  if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
  if (c >= u'0' && c <= u'9') return c - u'0';
  return static_cast<unsigned>(c) - 55u;
}

int HexToBytes(const char16_t* text, std::uint8_t* out, int capacity) {
  const std::size_t length = text ? std::char_traits<char16_t>::length(text) : 0;
  if (length / 2 > static_cast<std::size_t>(INT_MAX)) return 0;
  const int count = static_cast<int>(length / 2);
  if (out == nullptr) return count;
  if (capacity < count) return 0;
  int written = 0;
  for (; written < count; ++written) {
    const unsigned high = HexDigitValue(text[2 * written]);
    const unsigned low = HexDigitValue(text[2 * written + 1]);
    out[written] = static_cast<std::uint8_t>((16u * high + low) & 0xFFu);
  }
  return written;
}
