// One entry of the grouped PPD: a UI key with its options, default, query and
// other statements, or a keyword outside such a key. Entries point at
// statements the document owns.
#ifndef BIDI_PPD_PPD_ENTRY_H
#define BIDI_PPD_PPD_ENTRY_H

#include <cstdint>
#include <string_view>
#include <vector>

#include "ppd/ppd_statement.h"

namespace PPDParser {

/// Entry types.
constexpr std::int32_t kEntryOptionKey = 0;
constexpr std::int32_t kEntryRange = 1;
constexpr std::int32_t kEntryFloatRange = 2;
constexpr std::int32_t kEntryJobNote = 3;
constexpr std::int32_t kEntryStringSoup = 4;
constexpr std::int32_t kEntryMixedMedia = 5;
constexpr std::int32_t kEntryConstraints = 6;

/// Entry lists 0-7. List 0 stays empty.
constexpr std::int32_t kEntryListCount = 8;
constexpr std::int32_t kListGeneral = 1;        ///< entries outside any group
constexpr std::int32_t kListInstallable = 2;    ///< group "InstallableOptions", *InstalledMemory
constexpr std::int32_t kListDriver = 3;         ///< group "DriverProperties"
constexpr std::int32_t kListPrinterSpecific = 4;  ///< "*%PS_" and "*%DM_" lines
constexpr std::int32_t kListUI = 5;             ///< UI keys and other groups
constexpr std::int32_t kListExtensionUI = 6;    ///< "*%KORUI_" lines and KOR keywords
constexpr std::int32_t kListExtension = 7;      ///< "*%KORNONUI_" and other "*%" lines

/// A record built by CPPDSettings::BuildEntries; the statements and the texts
/// belong to the document and live as long as it does.
class CPPDEntry {
 public:
  CPPDEntry(std::int32_t type, std::u16string_view name) : nType(type), strName(name) {}
  ~CPPDEntry() = default;

  std::int32_t nType;
  std::u16string_view strName;  ///< base keyword, e.g. *InputSlot
  std::u16string_view strDisplayName;  ///< option translation of the last non-option statement with an option keyword
  std::vector<const PPDStatement*> vOptions;     ///< statements of the entry's own keyword with an option keyword
  std::vector<const PPDStatement*> vOthers;      ///< other main statements that have a value
  std::vector<const PPDStatement*> vParameters;  ///< *Param... statements
  const PPDStatement* pOffOption = nullptr;  ///< last option named exactly None, Off or False
  const PPDStatement* pDefault = nullptr;    ///< last *Default... statement
  const PPDStatement* pQuery = nullptr;      ///< last *?... statement
};

}  // namespace PPDParser

#endif  // BIDI_PPD_PPD_ENTRY_H
