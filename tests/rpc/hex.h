// Test helpers: byte vectors from annotated hex text, and a hex dump that
// makes golden-byte mismatches readable.
#ifndef BIDI_TESTS_RPC_HEX_H
#define BIDI_TESTS_RPC_HEX_H

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace bidi::test {

/// Bytes of \p text: hex pairs separated by white space; "#" starts a
/// comment that runs to the end of the line.
std::vector<std::byte> Hex(std::string_view text);
/// "05 00 0b 03 ..." with a line break every 16 bytes.
std::string Dump(std::span<const std::byte> bytes);
/// UTF-16 units of ASCII \p text.
std::u16string Wide(std::string_view text);

}  // namespace bidi::test

#endif
