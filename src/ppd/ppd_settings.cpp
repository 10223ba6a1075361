// Parsing a document's sources, includes and entries.
#include "ppd/ppd_settings.h"

#include <algorithm>
#include <optional>

#include "platform/path.h"
#include "ppd/entry_builder.h"
#include "ppd/file_io_plugin.h"
#include "ppd/funct_io.h"
#include "ppd/keyword_table.h"
#include "ppd/language.h"
#include "ppd/statement_reader.h"

namespace PPDParser {

// Turns PPD sources into a flat run of statements and then into entry lists. Parse picks a plug-in
// and hands its source to ParseSource, which wraps it in a stream for ReadStatements; an include
// found there re-enters ParseSource, so included statements land exactly where the include stood.
// m_sources, the include budget, the language and the error fields are shared by that whole
// recursion. Validation runs once the outermost source is done, and BuildEntries expects to come
// after the last Parse.
CPPDSettings::CPPDSettings(const CBaseFileIOPlugIn* prototype)
    : m_pPlugIn(prototype != nullptr ? prototype->CreateFor(nullptr, 0) : std::make_unique<CFileIOPlugIn>()) {}

CPPDSettings::~CPPDSettings() = default;

// Unknown keywords pass, since there is no table row to hold them to. A missing option is reported
// ahead of a wrong value type when both apply.
static std::int32_t ValidationStatus(const PPDStatement& statement) {
  const KeywordInfo* info = statement.pInfo;
  if (info == nullptr) return kStatementAccepted;
  if (info->nOptionRequired != 0 && statement.strOptionKeyword.empty()) return kStatementOptionMissing;
  if (statement.nValueType != info->nValueType) return kStatementWrongValueType;
  return kStatementAccepted;
}

// The id of a known keyword that a statement uses the way the table expects, else 0.
static std::int32_t ValidId(const PPDStatement& statement) {
  return statement.pInfo != nullptr && ValidationStatus(statement) == kStatementAccepted ? statement.pInfo->nId : 0;
}

// A relative include is found beside the source that includes it.
static std::u16string IncludeName(std::u16string_view value, std::u16string_view including) {
  // Only the directory decides: with an including directory of "/a/b/", the directory "sub/"
  // becomes "/a/b/sub/", while one starting with a slash keeps its own drive and directory.
  platform::PathParts<char16_t> parts = platform::SplitPath(value);
  if (!parts.directory.starts_with(u'/')) {
    platform::PathParts<char16_t> outer = platform::SplitPath(including);
    parts.drive = std::move(outer.drive);
    parts.directory.insert(0, outer.directory);
  }
  return platform::JoinPath(parts);
}

bool CPPDSettings::Parse(const char16_t* name, const CBaseFileIOPlugIn* plugin) {
  // Set first so that both early returns below report it; it is cleared once a source object
  // exists.
  m_eError = ParseError::kNoPlugIn;
  const CBaseFileIOPlugIn* factory = plugin != nullptr ? plugin : m_pPlugIn.get();
  if (factory == nullptr) return false;
  std::unique_ptr<CBaseFileIOPlugIn> source = factory->CreateFor(name, m_nLangId);
  if (!source) return false;
  m_eError = ParseError::kNone;
  m_nErrorOffset = -1;
  m_strErrorSource.clear();
  m_nIncludesLeft = kMaxIncludedSources;
  bool ok = ParseSource(name != nullptr ? std::u16string_view(name) : std::u16string_view(), *source, plugin);
  // Runs after a failure too, because the statements read before it stay in the document.
  Validate();
  return ok;
}

bool CPPDSettings::ParseSource(std::u16string_view name, CBaseFileIOPlugIn& source,
                               const CBaseFileIOPlugIn* plugin) {
  // The normalised name is what the cycle check in Include compares, so two spellings of one path
  // count as the same source. The pop below runs on success and failure alike.
  m_sources.push_back(platform::LexicalPath(name));
  bool ok;
  {
    CFunctIO stream(&source);
    stream.Open();
    ok = ReadStatements(stream, name, plugin);
  }
  m_sources.pop_back();
  return ok;
}

bool CPPDSettings::ReadStatements(CBaseIO& stream, std::u16string_view name, const CBaseFileIOPlugIn* plugin) {
  std::optional<PPDStatement> statement;
  while (stream.GetStatus() == kStatusOk) {
    // Taken before the read, so a quoted value spanning several lines is reported at its first
    // line.
    std::int32_t offset = stream.GetConsumed();
    if (!ReadStatement(*this, stream, statement)) {
      // A quoted value left open at the end of the data loses only itself.
      if (stream.GetStatus() == kStatusNoMoreData) return true;
      m_nErrorOffset = offset;
      m_strErrorSource.assign(name);
      m_eError = ParseError::kMalformedStatement;
      return false;
    }
    // Comments and lines that do not start a statement succeed without yielding one.
    if (!statement) continue;
    std::int32_t id = ValidId(*statement);
    // An include that fails validation has id 0 here, so it is not followed but stored like any
    // other statement.
    if (id == kIdInclude) {
      Include(*statement, name, plugin);
      continue;
    }
    // Must happen before the next read, which takes the code page from the document afresh. A
    // switch made inside an include stays in force for the includer.
    if (id == kIdLanguageVersion) SetLanguage(*this, statement->strValue);
    m_statements.push_back(std::move(*statement));
  }
  // Only a source too large for 32-bit offsets stops with a failed refill.
  if (stream.GetStatus() != kStatusRefillFailed) return true;
  m_eError = ParseError::kTooLarge;
  return false;
}

void CPPDSettings::Include(const PPDStatement& statement, std::u16string_view including,
                           const CBaseFileIOPlugIn* plugin) {
  std::u16string name = IncludeName(statement.strValue, including);
  // The outermost source counts in m_sources: at size 8 one more include is followed, giving eight
  // levels below it, and at size 9 it is skipped. Skipping is silent and leaves the error fields
  // alone.
  if (name.size() >= kMaxSourceName || m_sources.size() > kMaxIncludeDepth || m_nIncludesLeft == 0 ||
      std::find(m_sources.begin(), m_sources.end(), platform::LexicalPath(name)) != m_sources.end()) {
    return;
  }
  --m_nIncludesLeft;
  // Parse made this same choice and returned early on null, so the factory is not null here.
  const CBaseFileIOPlugIn* factory = plugin != nullptr ? plugin : m_pPlugIn.get();
  std::unique_ptr<CBaseFileIOPlugIn> source = factory->CreateFor(name.c_str(), m_nLangId);
  // A failed include loses only the rest of itself; the includer goes on.
  if (source && !ParseSource(name, *source, plugin)) {
    m_nErrorOffset = -1;
    m_strErrorSource.clear();
    m_eError = ParseError::kNone;
  }
}

void CPPDSettings::Validate() {
  for (PPDStatement& statement : m_statements) statement.nStatus = ValidationStatus(statement);
}

bool CPPDSettings::BuildEntries() {
  detail::EntryBuilder builder(m_lists, m_pUIConstraints, m_pNonUIConstraints, m_texts);
  // Source order matters, because a statement of kind 0 goes to whichever list is current. Entries
  // keep pointers to these statements, which stay put when the deque grows at its end.
  for (const PPDStatement& statement : m_statements) builder.Add(statement);
  return true;
}

std::span<const std::unique_ptr<CPPDEntry>> CPPDSettings::GetEntryList(std::int32_t list) const {
  if (list < 0 || list >= kEntryListCount) return {};
  return m_lists[static_cast<std::size_t>(list)];
}

}  // namespace PPDParser
