// Grouping of a document's statements into entries: UI blocks become one
// entry each, groups choose the list, and the "*%" and KOR keywords go to
// lists of their own.
#ifndef BIDI_PPD_ENTRY_BUILDER_H
#define BIDI_PPD_ENTRY_BUILDER_H

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "ppd/ppd_entry.h"
#include "ppd/ppd_statement.h"
#include "ppd/text_arena.h"

namespace PPDParser::detail {

/// Walks statements in source order, adding each to its entry. The lists,
/// the constraint entries, the statements and the arena (which keeps the
/// entry names no statement holds) must outlive the builder.
class EntryBuilder {
 public:
  using EntryList = std::vector<std::unique_ptr<CPPDEntry>>;

  /// Entries already in `lists` are found by name like new ones.
  EntryBuilder(std::array<EntryList, kEntryListCount>& lists, CPPDEntry*& ui_constraints, CPPDEntry*& non_ui_constraints,
               TextArena& texts);

  /// Routes one validated statement.
  void Add(const PPDStatement& statement);

 private:
  // FNV-1a over the units: names are short, and the library's byte hash
  // is an out-of-line call per lookup.
  struct NameHash {
    std::size_t operator()(std::u16string_view name) const {
      std::size_t hash = 14695981039346656037u;
      for (char16_t c : name) hash = (hash ^ c) * 1099511628211u;
      return hash;
    }
  };
  // Keyed by the entries' own names, which live in the document.
  using NameIndex = std::unordered_map<std::u16string_view, CPPDEntry*, NameHash>;

  CPPDEntry& FindOrAppend(std::int32_t list, std::u16string_view name, std::int32_t type);
  CPPDEntry* Find(std::int32_t list, std::u16string_view name) const;
  void AddTo(CPPDEntry& entry, const PPDStatement& statement, std::int32_t id);
  void SelectGroup(std::u16string_view name);

  std::array<EntryList, kEntryListCount>& lists_;
  CPPDEntry*& ui_constraints_;
  CPPDEntry*& non_ui_constraints_;
  TextArena& texts_;
  // The first entry of each name per list, for lookups in constant time.
  std::array<NameIndex, kEntryListCount> index_;
  std::int32_t current_list_ = 1;
  CPPDEntry* open_ui_ = nullptr;
  CPPDEntry* last_ = nullptr;  // the entry FindOrAppend gave last, on list last_list_
  std::int32_t last_list_ = 0;
};

}  // namespace PPDParser::detail

#endif  // BIDI_PPD_ENTRY_BUILDER_H
