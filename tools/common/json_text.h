// JSON output of the command-line tools.
#ifndef BIDI_TOOLS_COMMON_JSON_TEXT_H
#define BIDI_TOOLS_COMMON_JSON_TEXT_H

#include <string>
#include <string_view>

/// \p utf8 as a JSON string literal, quotes included: '"' and '\' are
/// escaped, control characters written as \u00XX, other bytes kept.
std::string JsonQuote(std::string_view utf8);

#endif  // BIDI_TOOLS_COMMON_JSON_TEXT_H
