// The constraint block: the *UIConstraints and *NonUIConstraints statements
// of a document compiled into rows of string ids, and its checked reader.
//
// Layout: 0 (2), header size 42 (4), total size (4), sub-block count 2 (4),
// 28 zero bytes, then two 4-byte sub-block offsets (*UIConstraints first)
// and the sub-blocks. A sub-block is the keyword id (2), the row count (4),
// 8 bytes per row (four ids, -1 for missing words) and 8 unused zero bytes.
// A document without one of the two entries gets offset 0 in that slot:
// offset 0 (which is the block header, never a sub-block) means absent.
#ifndef BIDI_PPD_CONSTRAINT_BLOCK_H
#define BIDI_PPD_CONSTRAINT_BLOCK_H

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "ppd/entry_block_writer.h"

namespace PPDParser {

class CPPDSettings;

/// Bytes of the header and the two offset slots.
constexpr std::uint32_t kConstraintBlockHeaderSize = 50;
/// Bytes of a sub-block without rows (head and the unused tail).
constexpr std::uint32_t kConstraintSubBlockFixedSize = 14;
constexpr std::uint32_t kConstraintRowSize = 8;
/// Longest word of a constraint statement; longer words are cut.
constexpr std::size_t kMaxConstraintWordLength = 254;

/// Writes the constraint block; same two-pass convention as WriteEntryBlock.
/// Each other statement of a constraint entry gives one row of up to four
/// blank-separated words, registered through \p callback in order; a word
/// met again reuses its first id (the callback gives a text one id). A
/// statement with fewer than two words registers nothing and gives no row,
/// and a word whose id is -1 drops its row. A sub-block that no longer fits
/// in \p size is left out (offset 0).
/// \return 0 when \p callback or \p context is null; the first pass's size,
///   writing nothing, when \p size is below kConstraintBlockHeaderSize
std::uint32_t WriteConstraintBlock(const CPPDSettings& document, StringCallback callback,
                                   void* context, std::uint8_t* output, std::uint32_t size);

/// One row as read back.
struct ConstraintRow {
  std::int32_t keyword_id = 0;        ///< 11 *UIConstraints, 12 *NonUIConstraints
  std::array<std::int16_t, 4> ids{};  ///< -1 for missing words
};

/// The rows of a constraint block in table order (the table at the header
/// size field, as many slots as the count field at byte 10 says). Slots of
/// offset 0 and sub-blocks whose head or rows run past the block are
/// skipped; a block too short for its table gives no rows.
std::vector<ConstraintRow> ReadConstraintRows(std::span<const std::uint8_t> block);

}  // namespace PPDParser

#endif  // BIDI_PPD_CONSTRAINT_BLOCK_H
