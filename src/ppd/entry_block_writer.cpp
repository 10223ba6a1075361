// WriteEntryBlock: header, offset table and the records of one entry list.
#include "ppd/entry_block_writer.h"

#include <array>
#include <cstring>
#include <limits>

#include "ppd/entry_record.h"
#include "ppd/entry_record_writers.h"
#include "ppd/ppd_settings.h"
#include "ppd/record_bytes.h"

namespace PPDParser {

// Lays out one entry list as a header, a table of 4-byte offsets and the records, each produced by
// the writer chosen for its entry's type. Sizing and writing share one function, which without an
// output buffer only adds up the largest sizes. The header fields are stored last, once it is
// known which records were kept.
static constexpr std::uint32_t kOffsetSlotSize = 4;

// The first pass: header, table and every record's largest size; 0 when the
// block could not be described by its 32-bit size fields.
static std::uint64_t LargestBlockSize(std::span<const std::unique_ptr<CPPDEntry>> entries) {
  std::uint64_t size = kEntryBlockHeaderSize + std::uint64_t{kOffsetSlotSize} * entries.size();
  for (const auto& entry : entries) {
    const RecordWriter writer = RecordWriterFor(entry->nType);
    if (writer != nullptr) size += writer(*entry, RecordOutput{});
  }
  return size <= std::numeric_limits<std::uint32_t>::max() ? size : 0;
}

std::uint32_t WriteEntryBlock(const CPPDSettings& document, std::uint32_t list_number,
                              StringCallback callback, void* context, std::uint8_t* output,
                              std::uint32_t size) {
  if (callback == nullptr || context == nullptr || list_number >= kEntryListCount) return 0;
  const auto entries = document.GetEntryList(static_cast<std::int32_t>(list_number));
  const auto largest = static_cast<std::uint32_t>(LargestBlockSize(entries));
  // One slot is reserved per entry, even for entries that give no record, so the first record's
  // place is known before any is written. Surplus slots stay zero at the table's end.
  const std::uint64_t table_end = kEntryBlockHeaderSize + std::uint64_t{kOffsetSlotSize} * entries.size();
  // Past this test size is at least table_end, so the space handed to the first writer can't wrap.
  if (output == nullptr || largest == 0 || size < table_end) return largest;

  std::memset(output, 0, size);
  std::array<std::uint32_t, kEntryTypeCount> type_counts{};
  std::uint32_t records = 0;
  auto position = static_cast<std::uint32_t>(table_end);
  for (const auto& entry : entries) {
    const RecordWriter writer = RecordWriterFor(entry->nType);
    if (writer == nullptr) continue;
    const std::uint32_t written =
        writer(*entry, RecordOutput{callback, context, output + position, size - position});
    // Position and record count stay as they are, so the next record takes the same slot and the
    // used part of the table has no gaps.
    if (written == 0) continue;
    StoreLE32(output + kEntryBlockHeaderSize + kOffsetSlotSize * records, position);
    position += written;
    ++records;
    ++type_counts[static_cast<std::size_t>(entry->nType)];
  }
  StoreLE16(output + kBlockListNumberAt, static_cast<std::uint16_t>(list_number));
  StoreLE32(output + kBlockHeaderSizeAt, kEntryBlockHeaderSize);
  StoreLE32(output + kBlockTotalSizeAt, position);
  StoreLE32(output + kBlockRecordCountAt, records);
  for (std::uint32_t type = 0; type < kEntryTypeCount; ++type) {
    StoreLE32(output + kBlockTypeCountsAt + 4 * type, type_counts[type]);
  }
  return position;
}

}  // namespace PPDParser
