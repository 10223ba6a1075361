// Recognition of one PPD statement from a stream: the keyword, option and
// value syntax, the driver's "*%" comment-prefixed keywords, and the lines
// that follow a quoted value which spans several.
#ifndef BIDI_PPD_STATEMENT_READER_H
#define BIDI_PPD_STATEMENT_READER_H

#include <cstddef>
#include <cstdint>
#include <optional>

#include "ppd/base_io.h"
#include "ppd/ppd_statement.h"

namespace PPDParser {

class CPPDSettings;

/// Lines of kMaxLineChars bytes or more are not read (the longest is 255).
constexpr std::int32_t kMaxLineChars = 256;
/// Longest value a statement may collect from a quoted value, in UTF-16 units.
constexpr std::size_t kMaxValueUnits = std::size_t{1} << 22;

/// Reads one line (and, for a quoted value, the lines up to its closing
/// quote) from `stream`, decoding with the document's code page; the
/// statement's texts are kept in `document` and live as long as it does.
/// True with `statement` empty when the line is no statement (a comment, a
/// blank line, text without a leading "*") or when no line could be read (see
/// the stream status). True with `statement` set for a statement, false for a
/// malformed one (text after a closing quote other than blanks or a "/"
/// translation, a quoted value not closed before the data ends, a value over
/// kMaxValueUnits); nothing is read past the line or written past a buffer.
bool ReadStatement(CPPDSettings& document, CBaseIO& stream,
                   std::optional<PPDStatement>& statement);

}  // namespace PPDParser

#endif  // BIDI_PPD_STATEMENT_READER_H
