// The parsed form of one printer description: the statements of a PPD and of
// the driver's extension data, grouped into entries on eight lists that the
// entry-block writers compile.
#ifndef BIDI_PPD_PPD_SETTINGS_H
#define BIDI_PPD_PPD_SETTINGS_H

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/code_page.h"
#include "ppd/io_plugin.h"
#include "ppd/parse_error.h"
#include "ppd/ppd_entry.h"
#include "ppd/ppd_statement.h"
#include "ppd/statement_reader.h"
#include "ppd/text_arena.h"

namespace PPDParser {

class CBaseIO;

/// Deepest *Include nesting followed; deeper includes are skipped.
constexpr std::size_t kMaxIncludeDepth = 8;
/// Most sources one Parse call includes in all; the rest are skipped, so that
/// repeated includes cannot multiply the work level by level.
constexpr std::size_t kMaxIncludedSources = 64;
/// Longest source name, in UTF-16 units.
constexpr std::size_t kMaxSourceName = 260;

/// One document, built by one thread: construct, Parse one or more sources,
/// BuildEntries once, read the lists, destroy.
class CPPDSettings {
 public:
  using EntryList = std::vector<std::unique_ptr<CPPDEntry>>;

  /// Sources parsed without a plug-in of their own are opened through a
  /// plug-in made by `prototype` (CreateFor with no name, language 0), or
  /// through files when `prototype` is null. The prototype is not kept.
  explicit CPPDSettings(const CBaseFileIOPlugIn* prototype);
  ~CPPDSettings();
  CPPDSettings(const CPPDSettings&) = delete;
  CPPDSettings& operator=(const CPPDSettings&) = delete;

  /// Reads the source `name` through a plug-in that `plugin` (or the
  /// document's own when null) makes for it in the document language, and
  /// appends its statements; *Include statements are followed (relative names
  /// against the including source's directory, at most kMaxIncludeDepth deep
  /// and kMaxIncludedSources in all, never a source already being read) and *LanguageVersion switches the
  /// language for the lines after it. Then every statement is validated.
  /// A source that cannot be opened adds nothing and succeeds; so does one cut
  /// short by a line of 256 bytes or more. False when no plug-in could be
  /// made, on a malformed statement (the statements before it stay) and when
  /// the source is too large to be read.
  bool Parse(const char16_t* name, const CBaseFileIOPlugIn* plugin);

  /// Groups the statements into the entry lists. Call once; always true.
  bool BuildEntries();

  /// Entry list `list` (0-7); empty for other numbers.
  std::span<const std::unique_ptr<CPPDEntry>> GetEntryList(std::int32_t list) const;
  /// The first entry that received a *UIConstraints statement, or null.
  const CPPDEntry* GetUIConstraints() const { return m_pUIConstraints; }
  /// The first entry that received a *NonUIConstraints statement, or null.
  const CPPDEntry* GetNonUIConstraints() const { return m_pNonUIConstraints; }
  /// Every statement read, in source order, includes inlined.
  const std::pmr::deque<PPDStatement>& GetStatements() const { return m_statements; }

  /// Where the last failed Parse stopped: the name of the source and the
  /// byte offset in it of the first line of the malformed statement (-1 and
  /// empty when no statement failed).
  std::int32_t GetErrorOffset() const { return m_nErrorOffset; }
  ParseError GetError() const { return m_eError; }
  const std::u16string& GetErrorSource() const { return m_strErrorSource; }

  /// Code page of the document text; 3 (the thread ANSI code page) until a
  /// *LanguageVersion names a known language.
  std::uint16_t GetCodePage() const { return m_nCodePage; }
  /// Language id for resource lookups; 0 (neutral) initially.
  std::uint16_t GetLangId() const { return m_nLangId; }
  /// Language code, "en" initially. Static text, never null.
  const char16_t* GetLanguageCode() const { return m_pszLanguage; }

 private:
  friend bool SetLanguage(CPPDSettings& document, std::u16string_view name);
  friend bool ReadStatement(CPPDSettings& document, CBaseIO& stream, std::optional<PPDStatement>& statement);

  bool ParseSource(std::u16string_view name, CBaseFileIOPlugIn& source, const CBaseFileIOPlugIn* plugin);
  bool ReadStatements(CBaseIO& stream, std::u16string_view name, const CBaseFileIOPlugIn* plugin);
  void Include(const PPDStatement& statement, std::u16string_view including,
               const CBaseFileIOPlugIn* plugin);
  void Validate();

  std::unique_ptr<CBaseFileIOPlugIn> m_pPlugIn;
  CPPDEntry* m_pUIConstraints = nullptr;
  CPPDEntry* m_pNonUIConstraints = nullptr;
  TextArena m_texts;  // before everything that points into it
  LineBuffer m_line{};  // the line being read; statements are kept in m_texts
  std::pmr::deque<PPDStatement> m_statements{m_texts.Resource()};
  std::array<EntryList, kEntryListCount> m_lists;
  std::uint16_t m_nCodePage = platform::kThreadAnsiCodePage;
  std::uint16_t m_nLangId = 0;
  const char16_t* m_pszLanguage = u"en";
  std::vector<std::u16string> m_sources;  // names being read (lexically normalised), outermost first
  std::size_t m_nIncludesLeft = 0;  // of kMaxIncludedSources, in the current Parse
  std::int32_t m_nErrorOffset = -1;
  ParseError m_eError = ParseError::kNone;
  std::u16string m_strErrorSource;
};

}  // namespace PPDParser

#endif  // BIDI_PPD_PPD_SETTINGS_H
