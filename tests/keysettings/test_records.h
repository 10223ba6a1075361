// Entry records built byte by byte for the key-setting tests, so that each
// test states exactly the record it feeds to a setting.
#ifndef BIDI_TESTS_KEYSETTINGS_TEST_RECORDS_H
#define BIDI_TESTS_KEYSETTINGS_TEST_RECORDS_H

#include <array>
#include <cstdint>
#include <vector>

#include "ppd/entry_record.h"

namespace bidi::test {

using Bytes = std::vector<uint8_t>;

/// Option ids: keyword, translation, value, fourth.
using Option = std::array<int16_t, 4>;

Bytes OptionKeyRecord(int16_t name, int16_t default_id, const std::vector<Option>& options,
                      const std::vector<int16_t>& others);
Bytes RangeRecord(uint16_t type, int16_t name, int16_t invocation, double minimum, double maximum,
                  double default_value, int32_t decimals = 0);
Bytes JobNoteRecord(int16_t name, int16_t text, int16_t number);
Bytes StringSoupRecord(int16_t name, int16_t number);
Bytes MixedMediaRecord(int16_t name, int16_t first, int16_t second);

/// The record view over \p bytes (the whole vector is the block); the test
/// fails when it does not check out.
PPDParser::EntryRecord View(const Bytes& bytes);

}  // namespace bidi::test

#endif  // BIDI_TESTS_KEYSETTINGS_TEST_RECORDS_H
