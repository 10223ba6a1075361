// One writer per entry type, turning a CPPDEntry into its compiled record.
// WriteEntryBlock picks the writer by the entry's type.
#ifndef BIDI_PPD_ENTRY_RECORD_WRITERS_H
#define BIDI_PPD_ENTRY_RECORD_WRITERS_H

#include <cstdint>

#include "ppd/entry_block_writer.h"

namespace PPDParser {

class CPPDEntry;

/// Where a record goes and how its texts become ids.
struct RecordOutput {
  StringCallback callback = nullptr;  ///< called only when output is given
  void* context = nullptr;
  std::uint8_t* output = nullptr;     ///< null: only size the record
  std::uint32_t size = 0;             ///< bytes available at output
};

/// A record writer. Without output it returns the largest size the record
/// can take and registers nothing. With output it parses the entry first,
/// and only when it gives a record and the largest size fits in the output
/// registers the texts (in field order), writes the record and returns its
/// size; otherwise it returns 0 and writes and registers nothing.
using RecordWriter = std::uint32_t (*)(const CPPDEntry& entry, const RecordOutput& out);

/// Option key (type 0): options with their ids, the default, other values;
/// a default that is not among the options is added as one more option.
std::uint32_t WriteOptionKeyRecord(const CPPDEntry& entry, const RecordOutput& out);
/// Range and float range (types 1, 2) from the first other statement.
std::uint32_t WriteRangeRecord(const CPPDEntry& entry, const RecordOutput& out);
/// Job note (type 3) from the first other statement, "number:text".
std::uint32_t WriteJobNoteRecord(const CPPDEntry& entry, const RecordOutput& out);
/// String soup (type 4) from the first other statement, "number:text".
std::uint32_t WriteStringSoupRecord(const CPPDEntry& entry, const RecordOutput& out);
/// Mixed media (type 5); always gives a record (numbers 0 and no text when
/// the value does not parse).
std::uint32_t WriteMixedMediaRecord(const CPPDEntry& entry, const RecordOutput& out);

/// The writer of entry \p type, or null for constraints and unknown types.
RecordWriter RecordWriterFor(std::int32_t type);

}  // namespace PPDParser

#endif  // BIDI_PPD_ENTRY_RECORD_WRITERS_H
