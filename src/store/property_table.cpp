// The constant rows behind GetPropertyRow.
#include "store/property_table.h"

#include <bitset>
#include <unordered_map>
#include <vector>

#define BIDI_PROPERTY_ROW(number, text, name) PropertyRow{number, u"" text, u"" #name},
static constexpr PropertyRow kPropertyRows[] = {BIDI_PROPERTY_ROWS(BIDI_PROPERTY_ROW)};
#undef BIDI_PROPERTY_ROW

static_assert(sizeof(kPropertyRows) / sizeof(kPropertyRows[0]) == kPropertyCount);

static constexpr bool RowsAreNumberedInOrder() {
  for (int32_t i = 0; i < kPropertyCount; ++i) {
    if (kPropertyRows[i].number != kFirstPropertyNumber + i) return false;
  }
  return true;
}
static_assert(RowsAreNumberedInOrder(), "row n must describe property 5000 + n");

const PropertyRow* GetPropertyRow(int32_t number) {
  // Subtract in 64 bits so that INT32_MIN cannot overflow.
  const int64_t index = int64_t{number} - kFirstPropertyNumber;
  if (index < 0 || index >= kPropertyCount) return nullptr;
  return &kPropertyRows[index];
}

namespace {

// Property texts by their exact units, behind a filter on length, first and
// last unit that turns nearly every other text away without hashing it (a
// soup read from a cache file passes each of its texts here).
class PropertyTextIndex {
 public:
  PropertyTextIndex() {
    for (size_t index = 0; index < kPropertyCount; ++index) {
      const std::u16string_view text(kPropertyRows[index].text);
      if (text.empty()) continue;
      filter_.set(FilterBit(text));
      rows_[text].push_back(static_cast<uint8_t>(index));
    }
  }

  std::span<const uint8_t> Of(std::u16string_view text) const {
    if (text.empty() || !filter_.test(FilterBit(text))) return {};
    const auto found = rows_.find(text);
    if (found == rows_.end()) return {};
    return found->second;
  }

 private:
  static size_t FilterBit(std::u16string_view text) {
    const uint32_t mixed = static_cast<uint32_t>(text.size()) * 0x9E3779B1u ^ text.front() * 0x85EBCA77u ^
                           text.back() * 0xC2B2AE3Du;
    return mixed >> 16;
  }

  std::bitset<65536> filter_;
  std::unordered_map<std::u16string_view, std::vector<uint8_t>> rows_;
};

}  // namespace

std::span<const uint8_t> PropertiesOfText(std::u16string_view text) {
  static const PropertyTextIndex index;
  return index.Of(text);
}
