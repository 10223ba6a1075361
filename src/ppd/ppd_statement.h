// One PPD statement as read from its source: main keyword, optional option
// keyword with translation, value and value translation, with what the
// reader and the settings builder learned about it.
#ifndef BIDI_PPD_PPD_STATEMENT_H
#define BIDI_PPD_PPD_STATEMENT_H

#include <cstdint>
#include <string>
#include <string_view>

namespace PPDParser {

struct KeywordInfo;

/// Value types.
constexpr std::int32_t kValueNone = 0;        ///< nothing recorded
constexpr std::int32_t kValueNoValue = 1;     ///< nothing after the keyword or the colon
constexpr std::int32_t kValueString = 2;      ///< unquoted string
constexpr std::int32_t kValueQuoted = 3;      ///< quoted value
constexpr std::int32_t kValueSymbol = 4;      ///< ^name
constexpr std::int32_t kValueInvocation = 5;  ///< quoted value of an option or query statement
constexpr std::int32_t kValueExtension = 6;   ///< rest of the line
constexpr std::int32_t kValueCompound = 7;    ///< text up to a colon, then a quoted value

/// Statement classes, from the keyword's prefix.
constexpr std::int32_t kClassMain = 0;
constexpr std::int32_t kClassDefault = 1;  ///< *Default...
constexpr std::int32_t kClassQuery = 2;    ///< *?...
constexpr std::int32_t kClassParam = 3;    ///< *Param...

/// Statement status after validation.
constexpr std::int32_t kStatementAccepted = 0;
constexpr std::int32_t kStatementOptionMissing = 2;
constexpr std::int32_t kStatementWrongValueType = 3;

/// A plain record owned by the document that read it; its texts live in the
/// document's text arena as long as the document does.
struct PPDStatement {
  const KeywordInfo* pInfo = nullptr;  ///< row of the keyword as written; null when unknown
  std::int32_t nValueType = kValueNone;
  std::int32_t nClass = kClassMain;
  std::int32_t nKind = 0;    ///< entry list the statement is routed to; 0 = current list
  std::int32_t nStatus = kStatementAccepted;
  std::int32_t nOffset = 0;  ///< byte offset of the first line in its source
  std::int32_t nLineCount = 0;  ///< value pieces; 0 when there is no value
  std::u16string_view strBaseKeyword;  ///< keyword with *?, *Default or *Param replaced by *
  std::u16string_view strKeyword;  ///< as written, with the *
  std::u16string_view strOptionKeyword;
  std::u16string_view strOptionTranslation;
  std::u16string_view strValue;  ///< without quotes; the lines of a quoted value joined
  std::u16string_view strValueTranslation;
};

/// The length of the prefix *?, *Default or *Param (compared case-sensitively)
/// that `keyword` starts with, 0 for none; its statement class in `klass`.
std::size_t KeywordPrefixLength(std::u16string_view keyword, std::int32_t& klass);

/// The statement class of `keyword` from its prefix (*?, *Default or *Param,
/// compared case-sensitively), and in `base` the keyword with that prefix
/// replaced by "*" (the keyword unchanged for kClassMain).
std::int32_t SplitKeywordPrefix(std::u16string_view keyword, std::u16string& base);

}  // namespace PPDParser

#endif  // BIDI_PPD_PPD_STATEMENT_H
