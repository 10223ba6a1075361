// Recognition of one PPD statement from a stream: the keyword, option and
// value syntax, the driver's "*%" comment-prefixed keywords, and the lines
// that follow a quoted value which spans several.
#ifndef BIDI_PPD_STATEMENT_READER_H
#define BIDI_PPD_STATEMENT_READER_H

#include <array>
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
/// Units a scan of a decoded line compares at once.
constexpr std::size_t kScanUnits = 8;

/// The buffer a document's lines are decoded into, one line at a time. Scans
/// read a step of kScanUnits units past the line's end: the buffer has room
/// for that, and it starts zeroed and is reused, so what they read past the
/// end is always some earlier line or zeros.
using LineBuffer = std::array<char16_t, kMaxLineChars + kScanUnits>;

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
