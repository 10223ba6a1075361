// Compiling a grouped document into entry blocks and the constraint block.
// Every text becomes a 16-bit string id through a callback that interns it in
// the configuration's soup, so the soup's slot order follows the order in
// which the writers register texts.
#ifndef BIDI_PPD_ENTRY_BLOCK_WRITER_H
#define BIDI_PPD_ENTRY_BLOCK_WRITER_H

#include <cstdint>
#include <string_view>

namespace PPDParser {

class CPPDSettings;

/// Returns the id of \p text in the soup behind \p context, adding the text
/// when needed; an empty text gives -1.
using StringCallback = std::int16_t (*)(void* context, std::u16string_view text);

/// Writes the entry block of list \p list_number (0-7; list 0 is empty).
///
/// Two passes: with a null \p output, returns the size to allocate (header,
/// one offset slot per entry and the largest size of each record) and calls
/// nothing. With an output, registers the texts of each record that parses,
/// in the order of its fields, writes the block and returns its size (the
/// bytes written, at most the first pass's figure). Entries that give no
/// record (constraints, values that do not parse, a type-0 record too large
/// for its 16-bit size field, a record that no longer fits in \p size) leave
/// no trace; offset slots past the records written are zero.
/// \param [out] output  \p size bytes, all of which are written
/// \return 0 when \p callback or \p context is null or \p list_number >= 8;
///   the first pass's size, writing nothing, when \p size cannot hold the
///   header and the offset table
std::uint32_t WriteEntryBlock(const CPPDSettings& document, std::uint32_t list_number,
                              StringCallback callback, void* context, std::uint8_t* output,
                              std::uint32_t size);

}  // namespace PPDParser

#endif  // BIDI_PPD_ENTRY_BLOCK_WRITER_H
