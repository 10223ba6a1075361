// Reading one PPD statement: keyword, option, translations and value.
#include "ppd/statement_reader.h"

#include <array>
#include <bit>
#include <cstring>
#include <span>
#include <string_view>

#include "ppd/ppd_settings.h"
#include "ppd/stmt_info.h"
#include "ppd/text_arena.h"
#include "ppd/translation.h"

namespace PPDParser {

namespace {

// A "*%" line prefix and what it stands for.
struct LinePrefix {
  std::u16string_view prefix;
  std::u16string_view replacement;
  std::int32_t nKind;
};

// The kind of a "*%" line that matches no prefix of the table.
constexpr std::int32_t kOtherExtensionKind = 7;

// Reads one statement. Lines are decoded into the document's NUL-terminated
// buffer; every scan stops at a character class that includes NUL, so none
// passes the line by more than the step the buffer has room for.
// The statement's fields view that buffer (or the parser's own text) until
// they are kept in the document's arena.
class StatementParser {
 public:
  StatementParser(CBaseIO& stream, std::uint16_t code_page, TextArena& arena, LineBuffer& line)
      : stream_(stream), code_page_(code_page), arena_(arena), line_(line) {}

  bool Read(std::optional<PPDStatement>& statement);

 private:
  bool ReadLine() { return stream_.ReadLine(line_.data(), kMaxLineChars, nullptr, code_page_); }
  const char16_t* StatementText(std::int32_t& kind);
  void SetKeyword(std::u16string_view keyword);
  std::u16string_view Decoded(std::u16string_view text, std::u16string& storage) const;
  void Keep(bool value);
  bool ParseOption(const char16_t* p);
  bool ParseValue(const char16_t* p, bool compound);
  bool ParseSimpleValue(const char16_t* p);
  bool ParseQuoted(const char16_t* p);

  CBaseIO& stream_;
  const std::uint16_t code_page_;
  TextArena& arena_;
  LineBuffer& line_;
  std::array<char16_t, kMaxLineChars> base_keyword_;
  std::u16string option_;  // decoded hex runs, when there are any
  std::u16string option_translation_;
  bool head_kept_ = false;
  PPDStatement s_;
};

}  // namespace

// First match wins, so the "Default" rows of KORUI_ and KORNONUI_ are never
// reached; they give the same text as the shorter prefixes anyway.
static constexpr std::array<LinePrefix, 13> kLinePrefixes = {{
    {u"*%PS_Default", u"*Default", 4},
    {u"*%PS_", u"*", 4},
    {u"*%DM_Default", u"*Default", 4},
    {u"*%DM_", u"*", 4},
    {u"*%KORUI_", u"*", 6},
    {u"*%KORUI_Default", u"*Default", 6},
    {u"*%KORNONUI_", u"*", 7},
    {u"*%KORNONUI_Default", u"*Default", 7},
    {u"*%Range", u"*Range", 0},
    {u"*%UnitRange", u"*UnitRange", 0},
    {u"*%FloatRange", u"*FloatRange", 0},
    {u"*%JobNote", u"*JobNote", 0},
    {u"*%MixedMedia", u"*MixedMedia", 0},
}};

static bool IsLineEnd(char16_t c) { return c == u'\0' || c == u'\n' || c == u'\r'; }
static bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }

// The first unit from `p` on that ends the line (NUL, CR or LF) or is one of
// `kAlso`. Values run to tens of units, so kScanUnits units are compared per
// step; the line buffer has room for such a step past its NUL.
static_assert(std::tuple_size_v<LineBuffer> >= kMaxLineChars + kScanUnits,
              "a scan step starting at a line's last unit stays inside the line buffer");
template <char16_t... kAlso>
static const char16_t* SkipToLineEndOr(const char16_t* p) {
  using Units = std::uint16_t __attribute__((vector_size(2 * kScanUnits)));
  for (;; p += kScanUnits) {
    Units units;
    std::memcpy(&units, p, sizeof units);
    // Scalars as the lanes' own type: clang 14 crashes comparing a vector
    // with a char16_t.
    auto line_end = (units == std::uint16_t{u'\0'}) | (units == std::uint16_t{u'\n'}) |
                    (units == std::uint16_t{u'\r'});
    auto hits = (line_end | ... | (units == std::uint16_t{kAlso}));
    std::array<std::uint64_t, 2> words;
    static_assert(sizeof hits == sizeof words);
    std::memcpy(words.data(), &hits, sizeof words);
    if (words[0] != 0) return p + std::countr_zero(words[0]) / 16;
    if (words[1] != 0) return p + 4 + std::countr_zero(words[1]) / 16;
  }
}

static const char16_t* SkipBlanks(const char16_t* p) {
  while (IsBlank(*p)) ++p;
  return p;
}

static std::u16string_view Span(const char16_t* begin, const char16_t* end) {
  return std::u16string_view(begin, static_cast<std::size_t>(end - begin));
}

// True when the NUL-terminated `text` starts with `prefix`.
static bool StartsWith(const char16_t* text, std::u16string_view prefix) {
  for (char16_t c : prefix) {
    if (*text++ != c) return false;
  }
  return true;
}

// The statement text of the line in `line_` (null for a comment) and the kind
// its "*%" prefix gives. A replacement is written over the end of its prefix.
const char16_t* StatementParser::StatementText(std::int32_t& kind) {
  kind = 0;
  if (line_[1] != u'%') return line_.data();
  for (const LinePrefix& row : kLinePrefixes) {
    if (!StartsWith(line_.data(), row.prefix)) continue;
    char16_t* text = line_.data() + (row.prefix.size() - row.replacement.size());
    row.replacement.copy(text, row.replacement.size());
    kind = row.nKind;
    return text;
  }
  if (line_[2] == u'\0' || IsBlank(line_[2])) return nullptr;
  line_[1] = u'*';
  kind = kOtherExtensionKind;
  return line_.data() + 1;
}

bool StatementParser::Read(std::optional<PPDStatement>& statement) {
  std::int32_t offset = stream_.GetConsumed();
  if (!ReadLine() || line_[0] != u'*' || line_[1] == u'\0') return true;
  std::int32_t kind = 0;
  const char16_t* text = StatementText(kind);
  if (text == nullptr) return true;

  const char16_t* keyword_end = SkipToLineEndOr<u' ', u'\t', u':'>(text);
  SetKeyword(Span(text, keyword_end));
  s_.nOffset = offset;
  char16_t end = *keyword_end;
  const char16_t* next = IsLineEnd(end) ? keyword_end : keyword_end + 1;

  bool ok = true;
  if (s_.pInfo != nullptr && s_.pInfo->nValueType == kValueExtension) {
    s_.strValue = Span(next, SkipToLineEndOr<>(next));
    s_.nValueType = kValueExtension;
    s_.nLineCount = s_.strValue.empty() ? 0 : 1;
  } else if (end == u':') {
    if (IsLineEnd(*next)) {
      s_.nValueType = kValueNoValue;
    } else {
      ok = ParseValue(next, s_.pInfo != nullptr && s_.pInfo->nValueType == kValueCompound);
    }
  } else if (IsLineEnd(end)) {
    s_.nValueType = kValueNoValue;
  } else {
    ok = ParseOption(next);
  }
  if (!ok) return false;
  // The "*%" prefix decides where the statement goes; a PS_ default must not
  // land in the UI key of the same name.
  s_.nKind = kind != 0 ? kind : (s_.pInfo != nullptr ? s_.pInfo->nList : 0);
  Keep(true);
  statement.emplace(s_);
  return true;
}

// The keyword, its row and its class; the base keyword of a prefixed one is
// built in a buffer of its own, a plain one's is the keyword itself.
void StatementParser::SetKeyword(std::u16string_view keyword) {
  s_.strKeyword = keyword;
  s_.pInfo = CPPDStmtInfo::GetInfo(keyword);
  std::size_t prefix = KeywordPrefixLength(keyword, s_.nClass);
  if (prefix == 0) return;
  base_keyword_[0] = u'*';
  std::size_t length = keyword.substr(prefix).copy(base_keyword_.data() + 1, base_keyword_.size() - 1);
  s_.strBaseKeyword = std::u16string_view(base_keyword_.data(), length + 1);
}

// Most option texts hold no hex run and are their own decoding.
std::u16string_view StatementParser::Decoded(std::u16string_view text, std::u16string& storage) const {
  if (text.find(u'<') == std::u16string_view::npos) return text;
  storage = DecodeTranslation(text, code_page_);
  return storage;
}

// Moves the keyword and option texts into the arena, once: before a quoted
// value's next line overwrites the line they were read from, or at the end,
// when the value texts (`value`) go into the same piece of the arena.
void StatementParser::Keep(bool value) {
  std::array<std::u16string_view*, 6> fields = {&s_.strKeyword,       &s_.strBaseKeyword,
                                                &s_.strOptionKeyword, &s_.strOptionTranslation,
                                                &s_.strValue,         &s_.strValueTranslation};
  std::span<std::u16string_view* const> kept(fields);
  if (head_kept_) kept = kept.last(2);
  if (!value) kept = kept.first(kept.size() - 2);
  arena_.Keep(kept);
  if (!head_kept_ && s_.nClass == kClassMain) s_.strBaseKeyword = s_.strKeyword;
  head_kept_ = true;
}

bool StatementParser::ParseOption(const char16_t* p) {
  // The stored option keyword starts right behind the main keyword's blank.
  const char16_t* option_begin = p;
  const char16_t* option_end = SkipToLineEndOr<u' ', u'\t', u':', u'/'>(SkipBlanks(p));
  const char16_t* translation_begin = option_end;
  const char16_t* translation_end = option_end;
  if (*option_end == u'/') {
    translation_begin = option_end + 1;
    translation_end = SkipToLineEndOr<u':'>(translation_begin);
  }
  if (*translation_end != u':') return true;
  s_.strOptionKeyword = Decoded(Span(option_begin, option_end), option_);
  s_.strOptionTranslation = Decoded(Span(translation_begin, translation_end), option_translation_);
  p = translation_end + 1;
  if (IsLineEnd(*p)) {
    s_.nValueType = kValueNoValue;
    return true;
  }
  return ParseValue(p, s_.pInfo != nullptr && s_.pInfo->nValueType == kValueCompound);
}

bool StatementParser::ParseValue(const char16_t* p, bool compound) {
  p = SkipBlanks(p);
  if (IsLineEnd(*p)) return true;
  if (!compound) return ParseSimpleValue(p);
  // A compound value's prefix runs up to and including its colon; without a
  // colon the whole rest is the value.
  const char16_t* prefix_end = SkipToLineEndOr<u':'>(p);
  if (*prefix_end == u':') ++prefix_end;
  s_.strValue = Span(p, prefix_end);
  s_.nLineCount = 1;
  p = SkipBlanks(prefix_end);
  if (IsLineEnd(*p)) return true;
  if (!ParseSimpleValue(p)) return false;
  if (s_.nValueType == kValueInvocation) s_.nValueType = kValueCompound;
  return true;
}

bool StatementParser::ParseSimpleValue(const char16_t* p) {
  if (*p == u'"') return ParseQuoted(p + 1);
  if (*p == u'^') {
    s_.strValue = Span(p + 1, SkipToLineEndOr<>(p + 1));
    s_.nValueType = kValueSymbol;
  } else {
    const char16_t* end = SkipToLineEndOr<u'/'>(p);
    s_.strValue = Span(p, end);
    if (*end == u'/') s_.strValueTranslation = Span(end + 1, SkipToLineEndOr<>(end + 1));
    s_.nValueType = kValueString;
  }
  s_.nLineCount = 1;
  return true;
}

bool StatementParser::ParseQuoted(const char16_t* p) {
  // A value closed on the line it starts on is viewed there like any other
  // text; one that spans lines is gathered in the arena's scratch text, as is
  // one behind a compound value's prefix.
  std::u16string& value = arena_.Scratch();
  value.assign(s_.strValue);
  bool in_line = value.empty();
  for (;;) {
    const char16_t* end = SkipToLineEndOr<u'"'>(p);
    std::u16string_view piece = Span(p, end);
    if (kMaxValueUnits - value.size() < piece.size() || s_.nLineCount == INT32_MAX) return false;
    ++s_.nLineCount;
    if (*end == u'"') {
      if (!in_line) piece = value.append(piece);
      s_.strValue = piece;
      p = SkipBlanks(end + 1);
      if (*p == u'/') {
        s_.strValueTranslation = Span(p + 1, SkipToLineEndOr<>(p + 1));
      } else if (!IsLineEnd(*p)) {
        return false;
      }
      break;
    }
    // The line ends inside the quotes: the value goes on with the next line.
    value.append(piece);
    in_line = false;
    Keep(false);
    if (!ReadLine()) return false;
    p = line_.data();
  }
  bool invocation = !s_.strOptionKeyword.empty() || s_.nClass == kClassQuery;
  s_.nValueType = invocation ? kValueInvocation : kValueQuoted;
  return true;
}

bool ReadStatement(CPPDSettings& document, CBaseIO& stream, std::optional<PPDStatement>& statement) {
  statement.reset();
  StatementParser parser(stream, document.GetCodePage(), document.m_texts, document.m_line);
  return parser.Read(statement);
}

}  // namespace PPDParser
