// Grouping statements into entries and entry lists.
#include "ppd/entry_builder.h"

#include <cstring>

#include "ppd/keyword_table.h"
#include "ppd/stmt_info.h"

namespace PPDParser::detail {

// Sorts a document's statements into named entries held in one vector per list. Add reads a
// statement's id first: UI and group keywords mainly move the state in open_ui_ and current_list_,
// and other statements go on to an entry through AddTo. While a UI block is open its entry takes
// every statement that reaches AddTo; otherwise the name and list are worked out and FindOrAppend
// supplies the entry. Because this state carries over between calls, statements must arrive in
// source order.
EntryBuilder::EntryBuilder(std::array<EntryList, kEntryListCount>& lists, CPPDEntry*& ui_constraints,
                           CPPDEntry*& non_ui_constraints, TextArena& texts)
    : lists_(lists), ui_constraints_(ui_constraints), non_ui_constraints_(non_ui_constraints), texts_(texts) {
  for (std::size_t list = 0; list < lists_.size(); ++list) {
    // try_emplace keeps the first entry when a list holds a name twice. The key views the name
    // inside the heap-allocated entry, so it stays valid when the vector grows.
    for (const std::unique_ptr<CPPDEntry>& entry : lists_[list]) index_[list].try_emplace(entry->strName, entry.get());
  }
}

// The list number indexes the array unchecked, so callers must pass one below kEntryListCount.
CPPDEntry* EntryBuilder::Find(std::int32_t list, std::u16string_view name) const {
  const auto& index = index_[static_cast<std::size_t>(list)];
  auto found = index.find(name);
  return found == index.end() ? nullptr : found->second;
}

// Equal texts, compared as bytes: the library compares UTF-16 units one by
// one, and these compares run once or twice for every statement.
static bool SameText(std::u16string_view a, std::u16string_view b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(char16_t)) == 0;
}

// The type matters only when an entry is created: a later statement of the same list and name
// joins the existing entry, which keeps its first type.
CPPDEntry& EntryBuilder::FindOrAppend(std::int32_t list, std::u16string_view name, std::int32_t type) {
  // Statements come in runs for one entry (constraints, page sizes): the
  // entry of the last lookup is tried before the index.
  if (last_ != nullptr && last_list_ == list && SameText(last_->strName, name)) return *last_;
  CPPDEntry* entry = Find(list, name);
  if (entry == nullptr) {
    auto& entries = lists_[static_cast<std::size_t>(list)];
    entries.push_back(std::make_unique<CPPDEntry>(type, name));
    entry = entries.back().get();
    // The key must view entry->strName rather than the name argument, whose text belongs to the
    // caller.
    index_[static_cast<std::size_t>(list)].emplace(entry->strName, entry);
  }
  last_ = entry;
  last_list_ = list;
  return *entry;
}

void EntryBuilder::SelectGroup(std::u16string_view name) {
  if (current_list_ != kListGeneral) return;  // nested groups keep the outer one
  if (name == u"InstallableOptions") {
    current_list_ = kListInstallable;
  } else if (name == u"DriverProperties") {
    current_list_ = kListDriver;
  } else {
    current_list_ = kListUI;
  }
}

static bool IsOffOption(std::u16string_view option) {
  return option == u"None" || option == u"Off" || option == u"False";
}

// A repeated default or query replaces the earlier pointer, so the last one wins, while
// parameters, options and others accumulate in source order.
void EntryBuilder::AddTo(CPPDEntry& entry, const PPDStatement& statement, std::int32_t id) {
  switch (statement.nClass) {
    case kClassDefault:
      entry.pDefault = &statement;
      break;
    case kClassQuery:
      entry.pQuery = &statement;
      break;
    case kClassParam:
      entry.vParameters.push_back(&statement);
      break;
    default:
      // In an entry named PageSize, a PageSize statement with option keyword A4 becomes an option;
      // a statement with another keyword in the same block falls through to the others.
      if (!statement.strOptionKeyword.empty() && SameText(statement.strKeyword, entry.strName)) {
        entry.vOptions.push_back(&statement);
        if (IsOffOption(statement.strOptionKeyword)) entry.pOffOption = &statement;
        break;
      }
      if (!statement.strOptionKeyword.empty()) entry.strDisplayName = statement.strOptionTranslation;
      if (statement.nLineCount != 0) entry.vOthers.push_back(&statement);
      break;
  }
  // The first entry to receive a constraint statement is the one published; later ones leave the
  // pointer alone.
  if (id == kIdUIConstraints && ui_constraints_ == nullptr) ui_constraints_ = &entry;
  if (id == kIdNonUIConstraints && non_ui_constraints_ == nullptr) non_ui_constraints_ = &entry;
}

// The entry type and lookup name a keyword id gives its statement.
static std::int32_t EntryTypeOf(std::int32_t id) {
  switch (id) {
    case kIdRange:
    case kIdUnitRange:
      return kEntryRange;
    case kIdFloatRange:
      return kEntryFloatRange;
    case kIdJobNote:
      return kEntryJobNote;
    case kIdStringSoup:
      return kEntryStringSoup;
    case kIdMixedMedia:
      return kEntryMixedMedia;
    case kIdUIConstraints:
    case kIdNonUIConstraints:
      return kEntryConstraints;
    default:
      return kEntryOptionKey;
  }
}

void EntryBuilder::Add(const PPDStatement& statement) {
  // A statement that is unknown or not accepted gets id 0, so it loses its keyword's special
  // handling but is still filed.
  std::int32_t id = statement.pInfo != nullptr && statement.nStatus == kStatementAccepted ? statement.pInfo->nId : 0;
  switch (id) {
    case kIdCloseUI:
      open_ui_ = nullptr;
      return;
    case kIdOpenGroup:
      SelectGroup(statement.strValue);
      return;
    case kIdCloseGroup:
      current_list_ = kListGeneral;
      return;
    case kIdOpenSubGroup:
    case kIdCloseSubGroup:
      return;
    default:
      break;
  }
  bool opens_ui = id == kIdOpenUI && open_ui_ == nullptr;
  // An open block comes before all naming and list rules, so a second OpenUI inside it is stored
  // in the outer entry and opens nothing.
  if (open_ui_ != nullptr) {
    AddTo(*open_ui_, statement, id);
    return;
  }
  std::int32_t type = EntryTypeOf(id);
  // Ranges, job notes and the like get one entry per option keyword; constraints stay under their
  // base keyword and so gather in a shared entry.
  bool named_by_option = type != kEntryOptionKey && type != kEntryConstraints;
  std::u16string_view lookup = (opens_ui || named_by_option) ? statement.strOptionKeyword : statement.strBaseKeyword;
  // The entry name is the lookup name's base keyword; most already are one.
  std::int32_t lookup_class = kClassMain;
  std::u16string_view name = lookup;
  if (std::size_t prefix = KeywordPrefixLength(lookup, lookup_class); prefix != 0) {
    std::u16string rebuilt;
    SplitKeywordPrefix(lookup, rebuilt);
    // rebuilt dies at the end of this block while name is only a view, so the text has to move to
    // the arena first.
    name = texts_.Keep(rebuilt);
  }

  std::int32_t list = statement.nKind != 0 ? statement.nKind : current_list_;
  if (opens_ui) {
    const KeywordInfo* key_info = CPPDStmtInfo::GetInfo(statement.strOptionKeyword);
    list = current_list_ == kListGeneral ? kListUI : current_list_;
    // A list set for the opened keyword overrides both the current group and the statement's own
    // nKind.
    if (key_info != nullptr && key_info->nList != 0) list = key_info->nList;
  }
  if (list == kListExtension && Find(kListExtensionUI, name) != nullptr) list = kListExtensionUI;
  CPPDEntry& entry = FindOrAppend(list, name, type);
  AddTo(entry, statement, id);
  // Set after AddTo, this sends the following statements to the same entry until a CloseUI. The
  // pointer survives growth of the list because the entry is held by unique_ptr.
  if (opens_ui) open_ui_ = &entry;
}

}  // namespace PPDParser::detail
