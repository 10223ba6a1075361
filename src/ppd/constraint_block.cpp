// Writing and reading the constraint block.
#include "ppd/constraint_block.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string_view>
#include <unordered_map>

#include "ppd/entry_record.h"
#include "ppd/keyword_table.h"
#include "ppd/ppd_settings.h"
#include "ppd/record_bytes.h"

namespace PPDParser {

// Compiles a document's two constraint entries into one block of string-id rows and reads such
// rows back. Writing cuts a statement into words, turns them into ids through a cache that both
// sub-blocks share, and keeps the row only when no id was refused. Without a usable buffer the
// writer returns an upper bound for the size instead. The reader checks offsets and counts against
// the block size before it follows them.
static constexpr std::uint32_t kSubBlockCount = 2;
static constexpr std::uint32_t kSubBlockCountAt = 10;
// Two 4-byte slots from byte 42 end at byte 50, where the first sub-block written starts.
static constexpr std::uint32_t kSubBlockTableAt = 42;
static constexpr std::uint32_t kRowCountAt = 2;
static constexpr std::uint32_t kRowsAt = 6;
static constexpr std::size_t kWordsPerRow = 4;

namespace {

// One constraint entry of the document and the keyword id it is written with.
struct ConstraintEntry {
  // Null when the document has no such entry; its slot then stays 0.
  const CPPDEntry* entry;
  std::int32_t keyword_id;
};

}  // namespace

static bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }

// Up to four words of a statement.
struct Words {
  std::array<std::u16string_view, kWordsPerRow> word;
  std::size_t count = 0;
};

// The first four blank-separated words of \p value, each cut to its limit.
static Words SplitWords(std::u16string_view value) {
  Words words;
  std::size_t at = 0;
  while (words.count < kWordsPerRow) {
    while (at < value.size() && IsBlank(value[at])) ++at;
    if (at >= value.size()) break;
    std::size_t end = at;
    while (end < value.size() && !IsBlank(value[end])) ++end;
    // The limit cuts only the stored view. The scan goes on from the word's real end, so a
    // 300-unit word gives its first 254 units and the other 46 don't turn up as a second word.
    words.word[words.count++] = value.substr(at, std::min(end - at, kMaxConstraintWordLength));
    at = end;
  }
  return words;
}

namespace {

// The ids of words already registered: the same few keywords and options
// recur in most rows, and registering a text again gives the same id.
class WordIds {
 public:
  WordIds(StringCallback callback, void* context) : callback_(callback), context_(context) {}
  std::int16_t Get(std::u16string_view word) {
    // The keys are views of the statements' text, which must stay unchanged while the cache lives.
    // A refused word is cached as well, so the callback sees a given text once per block.
    const auto [found, added] = ids_.try_emplace(word, kNoStringId);
    if (added) found->second = callback_(context_, word);
    return found->second;
  }

 private:
  StringCallback callback_;
  void* context_;
  std::unordered_map<std::u16string_view, std::int16_t> ids_;
};

}  // namespace

// Registers the words of one statement and writes its row at \p row.
// False (nothing registered for short rows) when it gives no row.
static bool WriteRow(std::u16string_view value, WordIds& ids, std::uint8_t* row) {
  const Words words = SplitWords(value);
  if (words.count < 2) return false;
  bool complete = true;
  for (std::size_t i = 0; i < kWordsPerRow; ++i) {
    std::int16_t id = kNoStringId;
    if (i < words.count) id = ids.Get(words.word[i]);
    // A refused word doesn't end the loop: the words after it are still registered, though the row
    // will be dropped.
    complete = complete && (i >= words.count || id != kNoStringId);
    StoreLE16(row + 2 * i, static_cast<std::uint16_t>(id));
  }
  return complete;
}

static std::uint64_t LargestSubBlockSize(const CPPDEntry& entry) {
  // Counts a row for every statement, even those that will give none: three statements make 14 + 3
  // * 8 = 38 bytes.
  return kConstraintSubBlockFixedSize + std::uint64_t{kConstraintRowSize} * entry.vOthers.size();
}

// Writes one sub-block at \p output (room checked) and returns its size.
static std::uint32_t WriteSubBlock(const ConstraintEntry& constraints, WordIds& ids, std::uint8_t* output) {
  std::uint32_t rows = 0;
  for (const PPDStatement* statement : constraints.entry->vOthers) {
    std::uint8_t* row = output + kRowsAt + kConstraintRowSize * rows;
    if (WriteRow(statement->strValue, ids, row)) {
      ++rows;
    } else {
      // A dropped row may have left ids here. The next statement reuses this place, but after the
      // last one these bytes belong to the sub-block's tail, which has to be zero.
      std::memset(row, 0, kConstraintRowSize);
    }
  }
  StoreLE16(output, static_cast<std::uint16_t>(constraints.keyword_id));
  StoreLE32(output + kRowCountAt, rows);
  return kConstraintSubBlockFixedSize + kConstraintRowSize * rows;
}

std::uint32_t WriteConstraintBlock(const CPPDSettings& document, StringCallback callback,
                                   void* context, std::uint8_t* output, std::uint32_t size) {
  if (callback == nullptr || context == nullptr) return 0;
  const ConstraintEntry entries[kSubBlockCount] = {
      {document.GetUIConstraints(), kIdUIConstraints},
      {document.GetNonUIConstraints(), kIdNonUIConstraints}};
  // Summed in 64 bits so that a total beyond the 32-bit size fields is noticed below instead of
  // wrapping.
  std::uint64_t largest = kConstraintBlockHeaderSize;
  for (const ConstraintEntry& constraints : entries) {
    if (constraints.entry != nullptr) largest += LargestSubBlockSize(*constraints.entry);
  }
  if (largest > std::numeric_limits<std::uint32_t>::max()) return 0;
  if (output == nullptr || size < kConstraintBlockHeaderSize) return static_cast<std::uint32_t>(largest);

  // The slots of omitted sub-blocks, the reserved header bytes and the sub-block tails are never
  // stored explicitly; they rely on this clearing.
  std::memset(output, 0, size);
  WordIds ids(callback, context);
  std::uint32_t position = kConstraintBlockHeaderSize;
  for (std::uint32_t i = 0; i < kSubBlockCount; ++i) {
    const ConstraintEntry& constraints = entries[i];
    // Tested against the upper bound, so a sub-block can be left out although its final rows would
    // have fitted. Position never passes size, which keeps the subtraction from wrapping.
    if (constraints.entry == nullptr || LargestSubBlockSize(*constraints.entry) > size - position) continue;
    StoreLE32(output + kSubBlockTableAt + 4 * i, position);
    position += WriteSubBlock(constraints, ids, output + position);
  }
  StoreLE32(output + kBlockHeaderSizeAt, kSubBlockTableAt);
  StoreLE32(output + kBlockTotalSizeAt, position);
  StoreLE32(output + kSubBlockCountAt, kSubBlockCount);
  return position;
}

std::vector<ConstraintRow> ReadConstraintRows(std::span<const std::uint8_t> block) {
  std::vector<ConstraintRow> rows;
  if (block.size() < kConstraintBlockHeaderSize) return rows;
  const std::uint32_t table = LoadLE32(block.data() + kBlockHeaderSizeAt);
  const std::uint32_t count = LoadLE32(block.data() + kSubBlockCountAt);
  // Dividing the space left avoids an overflowing product. With 50 bytes and the table at 42, at
  // most (50 - 42) / 4 = 2 slots are accepted.
  if (table > block.size() || count > (block.size() - table) / 4) return rows;
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint32_t offset = LoadLE32(block.data() + table + 4 * i);
    if (offset == 0 || offset > block.size() || block.size() - offset < kRowsAt) continue;
    const std::uint8_t* sub_block = block.data() + offset;
    const std::uint32_t row_count = LoadLE32(sub_block + kRowCountAt);
    // Only the rows must fit; the 8-byte tail isn't required.
    if (row_count > (block.size() - offset - kRowsAt) / kConstraintRowSize) continue;
    const std::int32_t keyword_id = LoadLE16(sub_block);
    for (std::uint32_t r = 0; r < row_count; ++r) {
      const std::uint8_t* row = sub_block + kRowsAt + kConstraintRowSize * r;
      ConstraintRow read{keyword_id, {}};
      for (std::size_t w = 0; w < kWordsPerRow; ++w) {
        // The signed cast turns a stored 0xFFFF back into -1.
        read.ids[w] = static_cast<std::int16_t>(LoadLE16(row + 2 * w));
      }
      rows.push_back(read);
    }
  }
  return rows;
}

}  // namespace PPDParser
