// Where the statement that stops a PPD from parsing begins, as a line for
// the one-line error of bidi-ppd.
#ifndef BIDI_TOOLS_BIDI_PPD_STATEMENT_PLACE_H
#define BIDI_TOOLS_BIDI_PPD_STATEMENT_PLACE_H

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

/// 1-based number of the line that begins at byte \p offset of \p file;
/// CR, LF, CR LF and LF CR each end one line, as the parser reads them.
/// 0 when the file holds fewer than \p offset bytes.
long LineAtOffset(const std::filesystem::path& file, uint32_t offset);

/// Parses \p path and gives the line where its malformed statement begins
/// (a malformed statement of an included file loses only that file, so it is
/// always the PPD's own); nullopt when it parses or fails otherwise.
std::optional<long> FindMalformedStatement(const std::u16string& path);

#endif  // BIDI_TOOLS_BIDI_PPD_STATEMENT_PLACE_H
