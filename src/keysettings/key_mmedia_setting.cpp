// The mixed-media grid: binary value with slot translation, the pair list,
// cell names, and one empty-option feature block per cell.
#include "keysettings/key_mmedia_setting.h"

#include <algorithm>
#include <string_view>

#include "keysettings/code_text.h"
#include "keysettings/format_feature.h"
#include "ppd/number_text.h"
#include "store/little_endian.h"

// Bounds of one pair of the text form beyond its cell text: the name, its
// NUL and the text's NUL, with room to spare.
static constexpr uint32_t kRangeNumPairBound = 29;
// Covers the longest name: "*RangeProp" is 10 characters, row and property number have at most 5
// digits each within kMaxCells, and the underscore and two NULs bring it to 23.
static constexpr uint32_t kRangePropPairBound = 33;
static constexpr std::u16string_view kRangeNum = u"RangeNum";
static constexpr std::u16string_view kRangeProp = u"RangeProp";

// The number of cells of a grid, 0 when either side is not positive.
static int64_t CellCount(int32_t rows, int32_t columns) {
  // Widened before multiplying, so two large 32-bit sides cannot overflow.
  return rows > 0 && columns > 0 ? int64_t{rows} * columns : 0;
}

CKeyMMediaSetting::CKeyMMediaSetting(SoupSlotID key_slot, int32_t rows, int32_t columns)
    : CKeyBaseSetting(key_slot, -1) {
  const int64_t cells = CellCount(rows, columns);
  // Returning here leaves rows, columns and byte count at 0, in step with the empty cell vector;
  // SetText then refuses every row.
  if (cells == 0 || cells > kMaxCells) return;
  rows_ = rows;
  columns_ = columns;
  cells_.assign(static_cast<size_t>(cells), 0);
  cell_bytes_ = static_cast<uint32_t>(cells * 4);
}

CKeyMMediaSetting::~CKeyMMediaSetting() = default;

std::unique_ptr<CKeyBaseSetting> CKeyMMediaSetting::Create(CBaseSoup*, const PPDParser::EntryRecord* record) {
  if (record == nullptr) return nullptr;
  const std::optional<PPDParser::MixedMediaFields> fields = record->AsMixedMedia();
  // An oversized grid is refused here, whereas a record with a zero or negative side still yields
  // a setting with an empty grid.
  if (!fields.has_value() || CellCount(fields->first, fields->second) > kMaxCells) return nullptr;
  return std::make_unique<CKeyMMediaSetting>(record->NameId(), fields->first, fields->second);
}

std::unique_ptr<CKeySetting> CKeyMMediaSetting::Clone() const {
  auto copy = std::make_unique<CKeyMMediaSetting>(key_slot_, rows_, columns_);
  copy->cells_ = cells_;
  // The copied cells are slot numbers, so they keep their meaning only if the soup is copied with
  // the same numbering; interning the texts afresh could renumber them.
  copy->own_soup_.CopyFrom(&own_soup_);
  return copy;
}

bool CKeyMMediaSetting::CompareWith(const CKeySetting* other) const {
  return dynamic_cast<const CKeyMMediaSetting*>(other) != nullptr && CKeySetting::CompareWith(other);
}

const char16_t* CKeyMMediaSetting::CellText(size_t index) const {
  const uint32_t cell = cells_[index];
  // Cells can come straight from a SetValue buffer, so the number is checked before the cast:
  // 0x80000001 would otherwise become a negative slot. The index itself is not checked and must be
  // below the cell count.
  if (cell == 0 || cell - 1 > static_cast<uint32_t>(INT32_MAX)) return nullptr;
  return own_soup_.GetString(static_cast<int32_t>(cell - 1));
}

// Splits the row-major index. With 3 columns, index 3 is row 1, column 0, "RangeNum1", and index 5
// is row 1, column 2, "RangeProp1_1", because property numbers start at 0 in column 1.
std::u16string CKeyMMediaSetting::CellName(size_t index) const {
  const size_t row = index / static_cast<size_t>(columns_);
  const size_t column = index % static_cast<size_t>(columns_);
  std::string digits = std::to_string(row);
  std::u16string name(column == 0 ? kRangeNum : kRangeProp);
  // Appended piece by piece: g++ 12 at -O3 warns falsely (-Wrestrict) on a
  // literal plus a temporary string.
  if (column != 0) {
    digits += '_';
    digits += std::to_string(column - 1);
  }
  name.append(digits.begin(), digits.end());
  return name;
}

uint32_t CKeyMMediaSetting::GetValue(CBaseSoup* soup, uint8_t* buffer, uint32_t size) const {
  const bool write = buffer != nullptr && size >= cell_bytes_;
  // The loop runs even for a size query, since interning the texts into the caller's soup is part
  // of the call's effect. Without a soup every value is 0.
  for (size_t i = 0; i < cells_.size(); ++i) {
    uint32_t value = 0;
    const char16_t* text = CellText(i);
    if (text != nullptr && soup != nullptr) {
      const SoupSlotID slot = soup->Intern(text);
      if (slot >= 0) value = static_cast<uint32_t>(slot) + 1;
    }
    if (write) StoreLE32(buffer + 4 * i, value);
  }
  return cell_bytes_;
}

uint32_t CKeyMMediaSetting::SetValue(CBaseSoup* soup, const uint8_t* buffer, uint32_t size) {
  const bool copied = buffer != nullptr && size >= cell_bytes_;
  if (copied) {
    // The raw numbers still refer to the caller's soup at this point; the flag records that until
    // a call with a filled soup gets past the next check.
    for (size_t i = 0; i < cells_.size(); ++i) cells_[i] = LoadLE32(buffer + 4 * i);
    remap_pending_ = 1;
  }
  if (soup == nullptr || soup->GetCount() == 0 || remap_pending_ == 0) return cell_bytes_;
  if (copied) {
    // Rewrites each cell from the caller's numbering to the own soup's. For example, cell 8 means
    // slot 7 there; if that text gets own slot 2, the cell becomes 3.
    for (uint32_t& cell : cells_) {
      if (cell == 0 || cell - 1 > static_cast<uint32_t>(INT32_MAX)) continue;
      const char16_t* text = soup->GetString(static_cast<int32_t>(cell - 1));
      const SoupSlotID own = text != nullptr ? own_soup_.Intern(text) : SoupSlotID(-1);
      if (own >= 0) cell = static_cast<uint32_t>(own) + 1;
    }
  }
  remap_pending_ = 0;
  return cell_bytes_;
}

uint32_t CKeyMMediaSetting::GetText(CBaseSoup*, char16_t* buffer, uint32_t capacity) const {
  uint64_t total = 0;
  bool any = false;
  for (size_t i = 0; i < cells_.size(); ++i) {
    const char16_t* text = CellText(i);
    if (text == nullptr) continue;
    const std::u16string_view value(text);
    // Index modulo columns is 0 just for the number column, which has the shorter name and so the
    // smaller bound.
    const uint64_t bound = value.size() + (i % columns_ == 0 ? kRangeNumPairBound : kRangePropPairBound);
    if (buffer == nullptr) {
      total += bound;
      any = true;
      continue;
    }
    // At least the bound, not more: a buffer of the size asked for must
    // take a grid of one cell too.
    if (capacity - total < bound) break;
    const std::u16string name = u"*" + CellName(i);
    char16_t* out = std::copy(name.begin(), name.end(), buffer + total);
    *out++ = 0;
    out = std::copy(value.begin(), value.end(), out);
    *out++ = 0;
    // Advances by the real length, not the bound. "*RangeNum0" with "1-3" takes 15 characters
    // including both NULs, against a bound of 32. As a pair is always shorter than its bound,
    // total never passes the capacity and the final NUL below has room.
    total = static_cast<uint64_t>(out - buffer);
    any = true;
  }
  if (!any) return 0;
  if (buffer == nullptr) return SizeOrZero(total);
  buffer[total] = 0;
  return SizeOrZero(total + 1);
}

// True when \p text starts with \p prefix, ignoring the case of ASCII letters.
static bool StartsWithIgnoringCase(std::u16string_view text, std::u16string_view prefix) {
  const auto fold = [](char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; };
  return text.size() >= prefix.size() &&
         std::equal(prefix.begin(), prefix.end(), text.begin(), [&](char16_t a, char16_t b) { return fold(a) == fold(b); });
}

int CKeyMMediaSetting::SetText(CBaseSoup*, KeyForest<SoupSlotID, CKeyData, COptData>*, const char16_t* name,
                               const char16_t* value) {
  if (name == nullptr || value == nullptr) return 0;
  const std::u16string_view name_text(name);
  int64_t row = 0;
  int64_t column = 0;
  SoupSlotID slot = -1;
  if (StartsWithIgnoringCase(name_text, kRangeNum)) {
    // Interned before the row is known to be valid, so a rejected name still leaves its text in
    // the own soup.
    slot = own_soup_.Intern(value);
    row = PPDParser::ReadIntegerPrefix(name_text.substr(kRangeNum.size())).value;
  } else if (StartsWithIgnoringCase(name_text, kRangeProp)) {
    const std::u16string_view rest = name_text.substr(kRangeProp.size());
    slot = own_soup_.Intern(value);
    row = PPDParser::ReadIntegerPrefix(rest).value;
    const size_t underscore = rest.find(u'_');
    if (underscore == std::u16string_view::npos) return 0;
    // Property p is stored in column p + 1. The sum is made in 64 bits so the largest number
    // cannot overflow, and "_-1", which would land on the number column 0, is refused by the next
    // test.
    column = int64_t{PPDParser::ReadIntegerPrefix(rest.substr(underscore + 1)).value} + 1;
    if (column < 1) return 0;
  } else {
    return 0;
  }
  if (slot < 0 || row < 0 || row >= rows_ || column >= columns_) return 0;
  // Row-major position: in a grid of 3 columns "RangeProp1_0" is row 1, column 1, hence cell 4.
  // Adding 1 to the slot keeps 0 free to mean empty.
  cells_[static_cast<size_t>(row * columns_ + column)] = static_cast<uint32_t>(slot) + 1;
  return 1;
}

template <class C>
uint32_t CKeyMMediaSetting::FeatureCode(const CKeyContext* context, C* buffer, uint32_t capacity) const {
  if (context == nullptr || context->soup == nullptr) return 0;
  uint64_t total = 0;
  bool any = false;
  for (size_t i = 0; i < cells_.size(); ++i) {
    const char16_t* text = CellText(i);
    if (text == nullptr) continue;
    const auto name = CodeText<C>(context->code_page, CellName(i));
    const auto option = CodeText<C>(context->code_page, text);
    if (!name.has_value() || !option.has_value()) return 0;
    const uint32_t estimate = FormatFeature(name->c_str(), option->c_str(), nullptr, static_cast<C*>(nullptr), 0);
    if (buffer != nullptr) {
      // This check must come first: given too little room, FormatFeature writes nothing but still
      // returns its estimate, which would be added as if it were written. Blocks already placed
      // stay in the buffer when 0 is returned.
      if (capacity - total < estimate) return 0;
      // Dropping the NUL from the count makes the next block overwrite it, so the blocks join into
      // one string. "RangeNum0" with "1-3" has an estimate of 74 but advances total by 62.
      total += FormatFeature(name->c_str(), option->c_str(), nullptr, buffer + total,
                             static_cast<uint32_t>(capacity - total)) - 1;
    } else {
      total += estimate - 1;
    }
    any = true;
  }
  // Adds back the single NUL that ends the joined blocks.
  return any ? SizeOrZero(total + 1) : 0;
}

uint32_t CKeyMMediaSetting::GetFeatureCodeW(const CKeyContext* context, char16_t* buffer, uint32_t capacity) const {
  return FeatureCode(context, buffer, capacity);
}

uint32_t CKeyMMediaSetting::GetFeatureCodeA(const CKeyContext* context, char* buffer, uint32_t size) const {
  return FeatureCode(context, buffer, size);
}

bool CKeyMMediaSetting::GetOptionList(const PPDParser::EntryRecord* record, std::vector<COptData>&) const {
  return record != nullptr;
}

// Only the cell numbers are reset; the grid keeps its size and the own soup its texts.
void CKeyMMediaSetting::ClearValues() { std::fill(cells_.begin(), cells_.end(), 0); }

// Since CompareWith leaves the cells out, two grids with different texts under the same key count
// as equal.
bool CKeyMMediaSetting::Equals(const CKeyMMediaSetting* other) const { return CompareWith(other); }

bool CKeyMMediaSetting::Differs(const CKeyMMediaSetting* other) const { return !Equals(other); }
