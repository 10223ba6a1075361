// Feeds arbitrary UTF-16 text (little-endian byte pairs) to the attribute-list
// parser and checks what any map it returns may hold.
#include <cstdlib>
#include <string>
#include <string_view>

#include "store/attribute_list.h"
#include "store/str_soup.h"

using Soup = CStrSoupTmplt<LessSensitive>;

// Names and values never hold a separator, blank, line end or quote.
static bool Clean(std::u16string_view text) {
  return text.find_first_of(u" \t|\r\n\"") == std::u16string_view::npos;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::u16string text;
  for (size_t i = 0; i + 1 < size; i += 2) {
    text.push_back(static_cast<char16_t>(data[i] | data[i + 1] << 8));
  }
  Soup soup;
  const AttributeMap map = ParseAttributeList(&soup, text.c_str());
  for (const auto& [slot, value] : map) {
    const char16_t* name = soup.GetString(slot);
    if (name == nullptr || !Clean(name) || !Clean(value)) std::abort();
  }
  return 0;
}
