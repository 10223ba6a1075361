// Where the statement that stops a PPD from parsing begins, as a line for
// the one-line error of bidi-ppd.
#ifndef BIDI_TOOLS_BIDI_PPD_STATEMENT_PLACE_H
#define BIDI_TOOLS_BIDI_PPD_STATEMENT_PLACE_H

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace PPDParser {
class CBaseFileIOPlugIn;
}

/// 1-based number of the line that begins at byte \p offset of \p file;
/// CR, LF, CR LF and LF CR each end one line, as the parser reads them.
/// 0 when the file holds fewer than \p offset bytes.
long LineAtOffset(const std::filesystem::path& file, uint32_t offset);
/// The same over bytes in memory.
long LineAtOffset(std::string_view bytes, uint32_t offset);

/// Parses \p path and gives the line where its malformed statement begins
/// (a malformed statement of an included file loses only that file, so it is
/// always the PPD's own); nullopt when it parses or fails otherwise.
std::optional<long> FindMalformedStatement(const std::u16string& path);
/// The same for a PPD read through \p plugin, whose bytes are \p bytes.
std::optional<long> FindMalformedStatement(const std::u16string& path,
                                           const PPDParser::CBaseFileIOPlugIn& plugin,
                                           std::string_view bytes);

#endif  // BIDI_TOOLS_BIDI_PPD_STATEMENT_PLACE_H
