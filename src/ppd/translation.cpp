// Decoding hex strings in option keywords and translations.
#include "ppd/translation.h"

#include "ppd/code_page_text.h"

namespace PPDParser {

static int NibbleOf(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') c -= u'a' - u'A';
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

// The bytes of the hex run starting at `run` (after its '<'); `run` ends up
// just behind the closing '>' or at the end of the text.
static std::string HexRunBytes(std::u16string_view text, std::size_t& run) {
  std::string bytes;
  int high = -1;
  for (; run < text.size() && text[run] != u'>'; ++run) {
    int nibble = NibbleOf(text[run]);
    if (nibble < 0) continue;
    if (high < 0) {
      high = nibble;
    } else {
      bytes.push_back(static_cast<char>(high * 16 + nibble));
      high = -1;
    }
  }
  if (run < text.size()) ++run;
  return bytes;
}

std::u16string DecodeTranslation(std::u16string_view text, std::uint16_t codePage) {
  std::u16string result;
  result.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t run = text.find(u'<', i);
    result.append(text.substr(i, run - i));
    if (run == std::u16string_view::npos) break;
    i = run + 1;
    std::size_t start = result.size();
    AppendDecoded(codePage, HexRunBytes(text, i), result);
    std::size_t nul = result.find(u'\0', start);
    if (nul != std::u16string::npos) {
      result.resize(nul);
      break;
    }
  }
  return result;
}

}  // namespace PPDParser
