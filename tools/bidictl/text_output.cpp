// bidictl's UTF-8 / UTF-16 conversions and one-line keys and values.
#include "text_output.h"

#include <cstdio>

#include "platform/code_page.h"

// Conversion with UTF-8 fails only when no converter can be had at all.
std::string Utf8(std::u16string_view text) {
  platform::Result<std::string> narrow = platform::WideToNarrow(platform::kUtf8CodePage, text);
  return narrow ? std::move(narrow).value() : std::string();
}

std::u16string Wide(std::string_view utf8) {
  platform::Result<std::u16string> wide = platform::NarrowToWide(platform::kUtf8CodePage, utf8);
  return wide ? std::move(wide).value() : std::u16string();
}

std::string OneLine(std::string_view utf8) {
  std::string line;
  for (const char c : utf8) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\\') {
      line += "\\\\";
    } else if (c == '\n') {
      line += "\\n";
    } else if (c == '\r') {
      line += "\\r";
    } else if (c == '\t') {
      line += "\\t";
    } else if (byte < 0x20 || byte == 0x7f) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\x%02x", byte);
      line += escape;
    } else {
      line += c;
    }
  }
  return line;
}
