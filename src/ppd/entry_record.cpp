// Checked reading of entry records and entry blocks.
#include "ppd/entry_record.h"

#include "ppd/record_bytes.h"

namespace PPDParser {


// Field offsets after the head.
static constexpr std::uint32_t kFieldAt8 = 8;
// The meaning of these offsets depends on the type: byte 10 is the default id of an option key,
// the invocation id of a range and the number of a string soup.
static constexpr std::uint32_t kFieldAt10 = 10;
static constexpr std::uint32_t kFieldAt12 = 12;
static constexpr std::uint32_t kFieldAt14 = 14;
static constexpr std::uint32_t kFieldAt16 = 16;
// The 8-byte head and three 16-bit fields end at 14; four doubles take 32 bytes up to 46, and the
// 4-byte decimals end the record at 50.
static constexpr std::uint32_t kRangeNumbersAt = 14;
static constexpr std::uint32_t kRangeDecimalsAt = 46;

// Bytes a record of \p type needs, given its first bytes; 0 when even the
// fixed part does not fit in \p available.
static std::uint32_t RecordExtent(const std::uint8_t* record, std::uint32_t available) {
  // Reads the type without a check, so the caller must already have found room for the record
  // head.
  switch (LoadLE16(record)) {
    case 0: {
      // The counts sit at bytes 12 and 14, so the fixed part must be known to fit before they are
      // read.
      if (available < kOptionKeyFixedSize) return 0;
      const std::uint32_t options = LoadLE16(record + kFieldAt12);
      const std::uint32_t others = LoadLE16(record + kFieldAt14);
      // Three options and two other values need 16 + 24 + 4 = 44 bytes. Even with both counts at
      // 65535 the sum is 655366, well within 32 bits.
      return kOptionKeyFixedSize + options * kOptionSize + others * kOtherValueSize;
    }
    case 1:
    case 2:
      return kRangeRecordSize;
    case 3:
      return kJobNoteRecordSize;
    case 4:
      return kStringSoupRecordSize;
    case 5:
      return kMixedMediaRecordSize;
    default:
      return kRecordHeadSize;
  }
}

std::optional<EntryRecord> EntryRecord::At(std::span<const std::uint8_t> block, std::uint32_t offset) {
  // The offset is compared first because the unsigned subtraction would wrap for an offset past
  // the end.
  if (offset > block.size() || block.size() - offset < kRecordHeadSize) return std::nullopt;
  const auto available = static_cast<std::uint32_t>(block.size() - offset);
  const std::uint32_t extent = RecordExtent(block.data() + offset, available);
  if (extent == 0 || extent > available) return std::nullopt;
  // The view is cut to exactly the extent found, which is what lets the typed readers below load
  // their fields without further bounds checks.
  return EntryRecord(block.subspan(offset, extent));
}

// The cast restores the sign, so stored 0xFFFF reads as -1, the id for no text. Plain 16-bit
// numbers are read through it too.
std::int16_t EntryRecord::Id(std::uint32_t at) const {
  return static_cast<std::int16_t>(LoadLE16(bytes_.data() + at));
}

std::uint16_t EntryRecord::Type() const { return LoadLE16(bytes_.data()); }
// This can exceed Bytes().size(): three options with the default among them and two others are
// written as 44 bytes with a size field of 52.
std::uint16_t EntryRecord::SizeField() const { return LoadLE16(bytes_.data() + 2); }
std::int16_t EntryRecord::NameId() const { return Id(4); }
std::int16_t EntryRecord::DisplayId() const { return Id(6); }
std::int16_t EntryRecord::AttributeListId() const { return Id(kFieldAt8); }

std::optional<OptionKeyFields> EntryRecord::AsOptionKey() const {
  if (Type() != 0) return std::nullopt;
  OptionKeyFields fields;
  fields.default_id = Id(kFieldAt10);
  const std::uint32_t options = OptionKeyCount();
  const std::uint32_t others = LoadLE16(bytes_.data() + kFieldAt14);
  fields.options.reserve(options);
  for (std::uint32_t i = 0; i < options; ++i) fields.options.push_back(OptionKeyAt(i));
  fields.others.reserve(others);
  // Other values start right after the last option, at byte 40 when there are three options.
  std::uint32_t at = kOptionKeyFixedSize + options * kOptionSize;
  for (std::uint32_t i = 0; i < others; ++i, at += kOtherValueSize) fields.others.push_back(Id(at));
  return fields;
}

std::uint32_t EntryRecord::OptionKeyCount() const {
  return Type() == 0 ? LoadLE16(bytes_.data() + kFieldAt12) : 0;
}

// Neither the type nor the index is checked here; OptionKeyCount gives the limit, and it is 0 for
// other types, so a loop up to it never gets here with a wrong record.
OptionIds EntryRecord::OptionKeyAt(std::uint32_t index) const {
  const std::uint8_t* option = bytes_.data() + kOptionKeyFixedSize + index * kOptionSize;
  return {static_cast<std::int16_t>(LoadLE16(option)), static_cast<std::int16_t>(LoadLE16(option + 2)),
          static_cast<std::int16_t>(LoadLE16(option + 4)), static_cast<std::int16_t>(LoadLE16(option + 6))};
}

std::optional<std::int16_t> EntryRecord::OptionKeyDefault() const {
  if (Type() != 0) return std::nullopt;
  return Id(kFieldAt10);
}

std::optional<RangeFields> EntryRecord::AsRange() const {
  // Both range types share one layout, so the caller must ask Type() when the difference matters.
  if (Type() != 1 && Type() != 2) return std::nullopt;
  const std::uint8_t* numbers = bytes_.data() + kRangeNumbersAt;
  RangeFields fields;
  fields.invocation_id = Id(kFieldAt10);
  fields.minimum = LoadLEDouble(numbers);
  fields.maximum = LoadLEDouble(numbers + 8);
  fields.third = LoadLEDouble(numbers + 16);
  fields.default_value = LoadLEDouble(numbers + 24);
  fields.decimals = static_cast<std::int32_t>(LoadLE32(bytes_.data() + kRangeDecimalsAt));
  return fields;
}

std::optional<JobNoteFields> EntryRecord::AsJobNote() const {
  if (Type() != 3) return std::nullopt;
  return JobNoteFields{Id(kFieldAt8), Id(kFieldAt10), Id(kFieldAt12), Id(kFieldAt14), Id(kFieldAt16)};
}

std::optional<StringSoupFields> EntryRecord::AsStringSoup() const {
  if (Type() != 4) return std::nullopt;
  return StringSoupFields{Id(kFieldAt8), Id(kFieldAt10)};
}

// A value tells only that the type matches: the writer also emits this record for unparsed media,
// with text id -1 and both numbers 0.
std::optional<MixedMediaFields> EntryRecord::AsMixedMedia() const {
  if (Type() != 5) return std::nullopt;
  return MixedMediaFields{Id(kFieldAt8), Id(kFieldAt10), Id(kFieldAt12)};
}

std::optional<EntryBlock> EntryBlock::From(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < kEntryBlockHeaderSize) return std::nullopt;
  // The header must fit before its fields are read, and the stated total must then cover the
  // header and stay within the bytes given.
  const std::uint32_t total = LoadLE32(bytes.data() + kBlockTotalSizeAt);
  if (total < kEntryBlockHeaderSize || total > bytes.size()) return std::nullopt;
  const std::uint32_t table = LoadLE32(bytes.data() + kBlockHeaderSizeAt);
  const std::uint32_t count = LoadLE32(bytes.data() + kBlockRecordCountAt);
  // Dividing the remaining space avoids overflow: a count of 0x40000000 times 4 would wrap to 0 in
  // 32 bits and pass. Testing table first keeps the subtraction from wrapping.
  if (table > total || count > (total - table) / 4) return std::nullopt;
  // Bytes after the stated total are dropped, so a record cannot reach into them. The single
  // record offsets are checked later, in Record.
  return EntryBlock(bytes.first(total));
}

std::uint16_t EntryBlock::ListNumber() const { return LoadLE16(bytes_.data() + kBlockListNumberAt); }
std::uint32_t EntryBlock::RecordCount() const { return LoadLE32(bytes_.data() + kBlockRecordCountAt); }

std::uint32_t EntryBlock::TypeCount(std::uint32_t type) const {
  if (type >= kEntryTypeCount) return 0;
  // Type 6 reads bytes 38 to 41, the last of the 42-byte header that From has made sure of.
  return LoadLE32(bytes_.data() + kBlockTypeCountsAt + 4 * type);
}

std::optional<EntryRecord> EntryBlock::Record(std::uint32_t index) const {
  if (index >= RecordCount()) return std::nullopt;
  const std::uint32_t table = LoadLE32(bytes_.data() + kBlockHeaderSizeAt);
  // From has proved that the slot lies inside the block, but the offset stored in it is unverified
  // and goes through At, counted from the start of the block. With the table at 42, index 2 reads
  // its slot at byte 50.
  return EntryRecord::At(bytes_, LoadLE32(bytes_.data() + table + 4 * index));
}

}  // namespace PPDParser
