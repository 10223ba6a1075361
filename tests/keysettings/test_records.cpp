// Hand-built entry records for the key-setting tests.
#include "test_records.h"

#include <gtest/gtest.h>

#include <bit>

namespace bidi::test {

// Builds entry records as byte vectors, low byte first, for tests to hand to the parser. Head
// writes the four 16-bit fields that open a record, and each builder then appends the fields of
// its own type in a fixed order. View turns the finished bytes into the record that a setting
// reads.
static void Put16(Bytes& out, int32_t value) {
  // The casts keep the low 16 bits, so -1 is stored as FF FF.
  out.push_back(static_cast<uint8_t>(value));
  out.push_back(static_cast<uint8_t>(value >> 8));
}

static void Put32(Bytes& out, uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

static Bytes Head(uint16_t type, uint16_t size, int16_t name, int16_t display) {
  Bytes out;
  // The braced list needs one element type, hence the widening of signed and unsigned fields to
  // int32_t.
  for (const int32_t field : {int32_t{type}, int32_t{size}, int32_t{name}, int32_t{display}}) Put16(out, field);
  return out;
}

Bytes OptionKeyRecord(int16_t name, int16_t default_id, const std::vector<Option>& options,
                      const std::vector<int16_t>& others) {
  Bytes out = Head(0, static_cast<uint16_t>(24 + 8 * options.size() + 2 * others.size()), name, -1);
  Put16(out, -1);
  Put16(out, default_id);
  Put16(out, static_cast<int32_t>(options.size()));
  Put16(out, static_cast<int32_t>(others.size()));
  for (const Option& option : options) {
    for (const int16_t id : option) Put16(out, id);
  }
  for (const int16_t id : others) Put16(out, id);
  return out;
}

Bytes RangeRecord(uint16_t type, int16_t name, int16_t invocation, double minimum, double maximum,
                  double default_value, int32_t decimals) {
  // The size is written by hand and must follow the layout: 8 for the head, 6 for three ids, 32
  // for four doubles and 4 for the decimals make 50.
  Bytes out = Head(type, 50, name, -1);
  Put16(out, 0);
  Put16(out, invocation);
  Put16(out, 3);
  for (const double number : {minimum, maximum, 0.0, default_value}) {
    const auto bits = std::bit_cast<uint64_t>(number);
    // The low half goes first, so 1.0 ends in the bytes F0 3F.
    Put32(out, static_cast<uint32_t>(bits));
    Put32(out, static_cast<uint32_t>(bits >> 32));
  }
  Put32(out, static_cast<uint32_t>(decimals));
  return out;
}

Bytes JobNoteRecord(int16_t name, int16_t text, int16_t number) {
  // 8 bytes of head and five 16-bit fields make 18.
  Bytes out = Head(3, 18, name, -1);
  for (const int32_t field : {int32_t{text}, -1, -1, -1, int32_t{number}}) Put16(out, field);
  return out;
}

Bytes StringSoupRecord(int16_t name, int16_t number) {
  Bytes out = Head(4, 12, name, -1);
  Put16(out, -1);
  Put16(out, number);
  return out;
}

Bytes MixedMediaRecord(int16_t name, int16_t first, int16_t second) {
  Bytes out = Head(5, 14, name, -1);
  for (const int32_t field : {-1, int32_t{first}, int32_t{second}}) Put16(out, field);
  return out;
}

// The record is a view, so the vector must outlive it.
PPDParser::EntryRecord View(const Bytes& bytes) {
  const std::optional<PPDParser::EntryRecord> record = PPDParser::EntryRecord::At(bytes, 0);
  EXPECT_TRUE(record.has_value());
  static const Bytes kEmptyKey = OptionKeyRecord(-1, -1, {}, {});
  return record.value_or(*PPDParser::EntryRecord::At(kEmptyKey, 0));
}

}  // namespace bidi::test
