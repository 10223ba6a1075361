// Byte vectors from annotated hex text, and readable hex dumps.
#include "hex.h"

#include <cstdio>

namespace bidi::test {

// Turns annotated hex text into bytes by pairing digits, and prints bytes back as rows of 16.
std::vector<std::byte> Hex(std::string_view text) {
  std::vector<std::byte> out;
  // -1 means that no first digit is waiting; a pair may be split by blanks.
  int high = -1;
  bool comment = false;
  for (char c : text) {
    if (c == '\n') comment = false;
    if (comment || c == ' ' || c == '\n') continue;
    if (c == '#') {
      comment = true;
      continue;
    }
    // Setting 0x20 lowers a letter, so 'B' and 'b' both give 11.
    int v = (c >= '0' && c <= '9') ? c - '0' : (c | 0x20) - 'a' + 10;
    if (high < 0) {
      high = v;
    } else {
      out.push_back(static_cast<std::byte>(high << 4 | v));
      high = -1;
    }
  }
  return out;
}

std::string Dump(std::span<const std::byte> bytes) {
  std::string out;
  char buf[4];
  for (size_t i = 0; i < bytes.size(); ++i) {
    std::snprintf(buf, sizeof buf, "%02x", static_cast<unsigned>(bytes[i]));
    out += buf;
    out += (i % 16 == 15) ? '\n' : ' ';
  }
  return out;
}

std::u16string Wide(std::string_view text) { return std::u16string(text.begin(), text.end()); }

}  // namespace bidi::test
