// Why a PPD source did not parse, and where.
#ifndef BIDI_PPD_PARSE_ERROR_H
#define BIDI_PPD_PARSE_ERROR_H

#include <cstdint>
#include <string>

namespace PPDParser {

enum class ParseError {
  kNone,
  kNoPlugIn,            ///< no plug-in could be made for the source
  kMalformedStatement,  ///< a statement that does not read; see ParseFailure
  kTooLarge,            ///< the source is too large for 32-bit offsets
};

/// A failed parse: why, in which source, and the byte offset there of the
/// first line of the malformed statement (-1 for other errors).
struct ParseFailure {
  ParseError error = ParseError::kNone;
  std::u16string source;
  std::int32_t offset = -1;
};

/// Short English text of \p error, for tools.
const char* ParseErrorText(ParseError error);

}  // namespace PPDParser

#endif  // BIDI_PPD_PARSE_ERROR_H
