// The wide text BiDiDiscover returns for the bytes of a discovery result.
#ifndef BIDI_SERVER_DISCOVERY_TEXT_H
#define BIDI_SERVER_DISCOVERY_TEXT_H

#include <optional>
#include <string>
#include <vector>

/// Converts \p bytes with the thread ANSI code page (UTF-8 when they begin
/// with its byte-order mark) into exactly bytes.size() units: the converted
/// text, then zeros where multi-byte text converted to fewer units. Empty
/// when \p bytes is empty or the conversion fails.
std::optional<std::u16string> DiscoveryText(const std::vector<char>& bytes);

#endif  // BIDI_SERVER_DISCOVERY_TEXT_H
