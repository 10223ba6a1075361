// Compiled PPD entry records and the blocks that hold them: the byte layout
// (packed, little-endian, texts as 16-bit string ids of the configuration's
// soup) and checked views for reading them back. Blocks may come from a cache
// file, so every view checks each offset and size against its block before
// it reads.
#ifndef BIDI_PPD_ENTRY_RECORD_H
#define BIDI_PPD_ENTRY_RECORD_H

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace PPDParser {

/// Entry block header: list number (2), header size (4), total size (4),
/// records written (4), records written per entry type 0-6 (7 x 4); then one
/// 4-byte record offset per entry of the list, then the records.
constexpr std::uint32_t kEntryBlockHeaderSize = 42;
constexpr std::uint32_t kEntryTypeCount = 7;
constexpr std::uint32_t kBlockListNumberAt = 0;
constexpr std::uint32_t kBlockHeaderSizeAt = 2;
constexpr std::uint32_t kBlockTotalSizeAt = 6;
constexpr std::uint32_t kBlockRecordCountAt = 10;
constexpr std::uint32_t kBlockTypeCountsAt = 14;

/// Common head of every record: type (2), record size (2), name id (2),
/// display-name id (2).
constexpr std::uint32_t kRecordHeadSize = 8;
/// Option key (type 0): head, -1, default id, option count, other-value
/// count, then 8 bytes per option and 2 per other value.
constexpr std::uint32_t kOptionKeyFixedSize = 16;
constexpr std::uint32_t kOptionSize = 8;
constexpr std::uint32_t kOtherValueSize = 2;
/// The size field of a type-0 record counts one option more than its real
/// options (room for the added default option).
constexpr std::uint32_t kOptionKeySizeFieldBase = kOptionKeyFixedSize + kOptionSize;
constexpr std::uint32_t kRangeRecordSize = 50;
constexpr std::uint32_t kJobNoteRecordSize = 18;
constexpr std::uint32_t kStringSoupRecordSize = 12;
constexpr std::uint32_t kMixedMediaRecordSize = 14;

/// A string id: -1 means no text.
constexpr std::int16_t kNoStringId = -1;

/// The four ids of one option of a type-0 record.
struct OptionIds {
  std::int16_t keyword = kNoStringId;
  std::int16_t translation = kNoStringId;
  std::int16_t value = kNoStringId;
  std::int16_t fourth = kNoStringId;  ///< written as the value id again
};

/// Fields of an option key record (type 0).
struct OptionKeyFields {
  std::int16_t default_id = kNoStringId;  ///< the default statement's value
  std::vector<OptionIds> options;         ///< including an added default option
  std::vector<std::int16_t> others;       ///< values of the entry's other statements
};

/// Fields of a range or float range record (types 1 and 2).
struct RangeFields {
  std::int16_t invocation_id = kNoStringId;
  double minimum = 0;
  double maximum = 0;
  double third = 0;
  double default_value = 0;
  std::int32_t decimals = 0;  ///< fifth number of the list
};

/// Fields of a job note record (type 3).
struct JobNoteFields {
  std::int16_t text_id = kNoStringId;              ///< text after the colon
  std::int16_t feature_template_id = kNoStringId;  ///< byte 10
  std::int16_t header_template_id = kNoStringId;   ///< byte 12
  std::int16_t default_id = kNoStringId;           ///< byte 14
  std::int16_t number = 0;                         ///< number before the colon
};

/// Fields of a string soup record (type 4).
struct StringSoupFields {
  std::int16_t text_id = kNoStringId;
  std::int16_t number = 0;
};

/// Fields of a mixed media record (type 5).
struct MixedMediaFields {
  std::int16_t text_id = kNoStringId;
  std::int16_t first = 0;
  std::int16_t second = 0;
};

/// A read-only view of one record whose bytes have been checked to lie
/// within their block. Valid as long as the block's bytes.
class EntryRecord {
 public:
  /// The record at \p offset of \p block, or nullopt when its head or the
  /// bytes its type needs (for type 0: the options and other values its
  /// counts announce) run past the block. Records of types above 5 are
  /// viewed as their head only. The size field is not trusted: the type and
  /// counts decide the extent.
  static std::optional<EntryRecord> At(std::span<const std::uint8_t> block, std::uint32_t offset);

  std::uint16_t Type() const;
  /// The record size field, as written.
  std::uint16_t SizeField() const;
  std::int16_t NameId() const;
  std::int16_t DisplayId() const;
  /// The 16-bit field at byte 8, which the configuration reads as the key's
  /// attribute list.
  std::int16_t AttributeListId() const;
  /// The checked bytes of the record.
  std::span<const std::uint8_t> Bytes() const { return bytes_; }

  /// The type's fields, or nullopt for a record of another type.
  std::optional<OptionKeyFields> AsOptionKey() const;
  /// The default id of a type-0 record, without reading its options.
  std::optional<std::int16_t> OptionKeyDefault() const;
  /// The options of a type-0 record read in place: their number (0 for
  /// other types), and option \p index, which must be below it.
  std::uint32_t OptionKeyCount() const;
  OptionIds OptionKeyAt(std::uint32_t index) const;
  std::optional<RangeFields> AsRange() const;  ///< types 1 and 2
  std::optional<JobNoteFields> AsJobNote() const;
  std::optional<StringSoupFields> AsStringSoup() const;
  std::optional<MixedMediaFields> AsMixedMedia() const;

 private:
  explicit EntryRecord(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  std::int16_t Id(std::uint32_t at) const;

  std::span<const std::uint8_t> bytes_;
};

/// A read-only view of an entry block whose header has been checked.
class EntryBlock {
 public:
  /// The block in \p bytes, or nullopt when the header does not fit, the
  /// total size field is below the header or beyond \p bytes, or the offset
  /// table (at the header size field, one slot per record) runs past the
  /// total size.
  static std::optional<EntryBlock> From(std::span<const std::uint8_t> bytes);

  std::uint16_t ListNumber() const;
  std::uint32_t RecordCount() const;
  /// Records written of entry \p type (0-6); 0 for other types.
  std::uint32_t TypeCount(std::uint32_t type) const;
  /// Record \p index (below RecordCount) in table order, or nullopt when the
  /// index or the record's bytes are out of the block.
  std::optional<EntryRecord> Record(std::uint32_t index) const;
  /// The block's bytes (up to its total size).
  std::span<const std::uint8_t> Bytes() const { return bytes_; }

 private:
  explicit EntryBlock(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  std::span<const std::uint8_t> bytes_;
};

}  // namespace PPDParser

#endif  // BIDI_PPD_ENTRY_RECORD_H
