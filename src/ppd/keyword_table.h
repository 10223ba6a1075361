// The table of PPD main keywords the parser knows: for each, its number, what
// a valid statement of it carries, and the entry list its statements go to.
#ifndef BIDI_PPD_KEYWORD_TABLE_H
#define BIDI_PPD_KEYWORD_TABLE_H

#include <cstdint>
#include <span>

namespace PPDParser {

/// Keyword classes (informational).
constexpr std::int32_t kKeywordOrdinary = 0;
constexpr std::int32_t kKeywordStructure = 1;
constexpr std::int32_t kKeywordRequired = 2;  ///< required by the PPD format

/// Slots of arrays indexed by keyword id; ids run from 1 to kKeywordSlots - 1.
constexpr std::int32_t kKeywordSlots = 268;

/// Ids the builder and the constraint writer refer to. The KOR range, unit
/// range, float range and job note keywords share the id of the plain ones.
constexpr std::int32_t kIdInclude = 1;
constexpr std::int32_t kIdLanguageVersion = 2;
constexpr std::int32_t kIdOpenUI = 3;
constexpr std::int32_t kIdCloseUI = 4;
constexpr std::int32_t kIdOpenGroup = 5;
constexpr std::int32_t kIdCloseGroup = 6;
constexpr std::int32_t kIdOpenSubGroup = 7;
constexpr std::int32_t kIdCloseSubGroup = 8;
constexpr std::int32_t kIdRange = 9;
constexpr std::int32_t kIdUnitRange = 10;
constexpr std::int32_t kIdUIConstraints = 11;
constexpr std::int32_t kIdNonUIConstraints = 12;
constexpr std::int32_t kIdFloatRange = 13;
constexpr std::int32_t kIdJobNote = 14;
constexpr std::int32_t kIdStringSoup = 15;
constexpr std::int32_t kIdMixedMedia = 16;

/// One row of the keyword table.
struct KeywordInfo {
  const char16_t* pszKeyword;    ///< main keyword with its leading *
  std::int32_t nId;
  std::int32_t nClass;           ///< kKeywordOrdinary, kKeywordStructure or kKeywordRequired
  std::int32_t nValueType;       ///< value type a valid statement carries
  std::int32_t nOptionRequired;  ///< 1 when an option keyword must follow
  std::int32_t nList;            ///< entry list of its statements; 0 = the current list
};

/// The 265 rows, in no particular order.
std::span<const KeywordInfo> KeywordTable();

}  // namespace PPDParser

#endif  // BIDI_PPD_KEYWORD_TABLE_H
