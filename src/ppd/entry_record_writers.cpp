// The per-type record writers. A record is first parsed from the entry's
// statements; only a record known to be written registers its texts, so the
// soup receives exactly the texts of the records in the block, in field order.
#include "ppd/entry_record_writers.h"

#include <limits>
#include <string_view>

#include "ppd/entry_record.h"
#include "ppd/entry_value.h"
#include "ppd/number_text.h"
#include "ppd/ppd_entry.h"
#include "ppd/record_bytes.h"

namespace PPDParser {

namespace {

// Appends the fields of one record in order; the caller has checked that the
// record's largest size fits in the output.
class RecordCursor {
 public:
  explicit RecordCursor(const RecordOutput& out) : out_(out) {}

  void Put16(std::int32_t value) {
    StoreLE16(out_.output + at_, static_cast<std::uint16_t>(value));
    at_ += 2;
  }
  void Put32(std::int32_t value) {
    StoreLE32(out_.output + at_, static_cast<std::uint32_t>(value));
    at_ += 4;
  }
  void PutDouble(double value) {
    StoreLEDouble(out_.output + at_, value);
    at_ += 8;
  }
  /// Registers \p text and writes its id.
  std::int16_t PutText(std::u16string_view text) {
    const std::int16_t id = out_.callback(out_.context, text);
    Put16(id);
    return id;
  }
  /// The value of \p statement, or -1 without a statement.
  void PutValueOf(const PPDStatement* statement) {
    if (statement != nullptr) {
      PutText(statement->strValue);
    } else {
      Put16(kNoStringId);
    }
  }
  /// Type, size field, name and display name.
  void PutHead(const CPPDEntry& entry, std::uint32_t size_field) {
    Put16(entry.nType);
    Put16(static_cast<std::int32_t>(size_field));
    PutText(entry.strName);
    PutText(entry.strDisplayName);
  }
  std::uint32_t Position() const { return at_; }
  std::uint8_t* Data() { return out_.output; }

 private:
  const RecordOutput& out_;
  std::uint32_t at_ = 0;
};

}  // namespace

// The value of the entry's first other statement, or nullopt without one.
static std::optional<std::u16string_view> FirstOtherValue(const CPPDEntry& entry) {
  if (entry.vOthers.empty()) return std::nullopt;
  return std::u16string_view(entry.vOthers.front()->strValue);
}

// The first other statement's value as "number:text", or nullopt without
// one or when it has another form.
static std::optional<NumberedText> FirstNumberedText(const CPPDEntry& entry) {
  const std::optional<std::u16string_view> value = FirstOtherValue(entry);
  return value.has_value() ? ParseNumberedText(*value) : std::nullopt;
}

// True when a record of \p largest bytes may be written to \p out.
static bool CanWrite(const RecordOutput& out, std::uint32_t largest) {
  return out.output != nullptr && out.callback != nullptr && out.size >= largest;
}

std::uint32_t WriteOptionKeyRecord(const CPPDEntry& entry, const RecordOutput& out) {
  const std::uint64_t largest = std::uint64_t{kOptionKeySizeFieldBase} +
                                std::uint64_t{kOptionSize} * entry.vOptions.size() +
                                std::uint64_t{kOtherValueSize} * entry.vOthers.size();
  // The size field and the counts are 16 bits wide.
  if (largest > std::numeric_limits<std::uint16_t>::max()) return 0;
  const auto size_field = static_cast<std::uint32_t>(largest);
  if (out.output == nullptr) return size_field;
  if (!CanWrite(out, size_field)) return 0;
  RecordCursor cursor(out);
  cursor.PutHead(entry, size_field);
  cursor.Put16(kNoStringId);
  std::int16_t default_id = kNoStringId;
  if (entry.pDefault != nullptr) {
    default_id = cursor.PutText(entry.pDefault->strValue);
  } else {
    cursor.Put16(kNoStringId);
  }
  const std::uint32_t count_at = cursor.Position();
  cursor.Put16(0);  // option count, known after the options
  cursor.Put16(static_cast<std::int32_t>(entry.vOthers.size()));
  bool default_listed = false;
  for (const PPDStatement* option : entry.vOptions) {
    default_listed = cursor.PutText(option->strOptionKeyword) == default_id || default_listed;
    cursor.PutText(option->strOptionTranslation);
    cursor.PutText(option->strValue);
    cursor.PutText(option->strValue);
  }
  std::size_t option_count = entry.vOptions.size();
  if (entry.pDefault != nullptr && !default_listed) {
    cursor.Put16(default_id);
    for (int i = 0; i < 3; ++i) cursor.Put16(kNoStringId);
    ++option_count;
  }
  StoreLE16(cursor.Data() + count_at, static_cast<std::uint16_t>(option_count));
  for (const PPDStatement* other : entry.vOthers) cursor.PutText(other->strValue);
  return cursor.Position();
}

std::uint32_t WriteRangeRecord(const CPPDEntry& entry, const RecordOutput& out) {
  if (out.output == nullptr) return kRangeRecordSize;
  const std::optional<std::u16string_view> value = FirstOtherValue(entry);
  if (!value.has_value()) return 0;
  std::optional<RangeValue> range = ParseRangeValue(*value);
  if (!range.has_value() || !CanWrite(out, kRangeRecordSize)) return 0;
  if (entry.pDefault != nullptr) range->numbers[3] = ReadDoublePrefix(entry.pDefault->strValue);
  RecordCursor cursor(out);
  cursor.PutHead(entry, kRangeRecordSize);
  cursor.Put16(0);
  cursor.PutText(range->invocation);
  cursor.Put16(3);  // the number of doubles that follow the minimum
  for (int i = 0; i < 4; ++i) cursor.PutDouble(range->numbers[i]);
  cursor.Put32(SaturateToInt32(range->numbers[4]));
  return cursor.Position();
}

std::uint32_t WriteJobNoteRecord(const CPPDEntry& entry, const RecordOutput& out) {
  if (out.output == nullptr) return kJobNoteRecordSize;
  const std::optional<NumberedText> note = FirstNumberedText(entry);
  if (!note.has_value() || !CanWrite(out, kJobNoteRecordSize)) return 0;
  const auto& others = entry.vOthers;
  const PPDStatement* feature = others.size() >= 3 ? others[2] : others.size() == 2 ? others[1] : nullptr;
  const PPDStatement* header = others.size() >= 3 ? others[1] : nullptr;
  RecordCursor cursor(out);
  cursor.PutHead(entry, kJobNoteRecordSize);
  cursor.PutText(note->text);
  cursor.PutValueOf(feature);
  cursor.PutValueOf(header);
  cursor.PutValueOf(entry.pDefault);
  cursor.Put16(note->number);
  return cursor.Position();
}

std::uint32_t WriteStringSoupRecord(const CPPDEntry& entry, const RecordOutput& out) {
  if (out.output == nullptr) return kStringSoupRecordSize;
  const std::optional<NumberedText> soup = FirstNumberedText(entry);
  if (!soup.has_value() || !CanWrite(out, kStringSoupRecordSize)) return 0;
  RecordCursor cursor(out);
  cursor.PutHead(entry, kStringSoupRecordSize);
  cursor.PutText(soup->text);
  cursor.Put16(soup->number);
  return cursor.Position();
}

std::uint32_t WriteMixedMediaRecord(const CPPDEntry& entry, const RecordOutput& out) {
  if (out.output == nullptr) return kMixedMediaRecordSize;
  if (!CanWrite(out, kMixedMediaRecordSize)) return 0;
  const std::optional<std::u16string_view> value = FirstOtherValue(entry);
  const std::optional<MixedMediaValue> media =
      value.has_value() ? ParseMixedMediaValue(*value) : std::nullopt;
  RecordCursor cursor(out);
  cursor.PutHead(entry, kMixedMediaRecordSize);
  if (media.has_value()) {
    cursor.PutText(media->text);
    cursor.Put16(media->first);
    cursor.Put16(media->second);
  } else {
    for (const std::int32_t field : {std::int32_t{kNoStringId}, 0, 0}) cursor.Put16(field);
  }
  return cursor.Position();
}

RecordWriter RecordWriterFor(std::int32_t type) {
  switch (type) {
    case kEntryOptionKey:
      return WriteOptionKeyRecord;
    case kEntryRange:
    case kEntryFloatRange:
      return WriteRangeRecord;
    case kEntryJobNote:
      return WriteJobNoteRecord;
    case kEntryStringSoup:
      return WriteStringSoupRecord;
    case kEntryMixedMedia:
      return WriteMixedMediaRecord;
    default:
      return nullptr;
  }
}

}  // namespace PPDParser
