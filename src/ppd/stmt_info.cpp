#include "ppd/stmt_info.h"

#include <algorithm>
#include <array>

#include "ppd/ascii_fold.h"

namespace PPDParser {

// Negative, zero or positive as `a` sorts before, with or after `b`.
static int CompareKeywords(std::u16string_view a, std::u16string_view b) {
  std::size_t common = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < common; ++i) {
    char16_t x = FoldAscii(a[i]);
    char16_t y = FoldAscii(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

using SortedIndex = std::array<const KeywordInfo*, kKeywordSlots>;

// The slots the table does not fill stay null and sort last.
static SortedIndex BuildIndex() {
  SortedIndex index{};
  std::span<const KeywordInfo> table = KeywordTable();
  std::transform(table.begin(), table.end(), index.begin(), [](const KeywordInfo& row) { return &row; });
  std::sort(index.begin(), index.begin() + table.size(), [](const KeywordInfo* a, const KeywordInfo* b) {
    return CompareKeywords(a->pszKeyword, b->pszKeyword) < 0;
  });
  return index;
}

const KeywordInfo* CPPDStmtInfo::GetInfo(std::u16string_view keyword) {
  static const SortedIndex index = BuildIndex();  // built once, thread-safely
  static const std::size_t rows = KeywordTable().size();
  auto end = index.begin() + rows;
  auto found = std::lower_bound(index.begin(), end, keyword, [](const KeywordInfo* row, std::u16string_view key) {
    return CompareKeywords(row->pszKeyword, key) < 0;
  });
  if (found == end || CompareKeywords((*found)->pszKeyword, keyword) != 0) return nullptr;
  return *found;
}

const KeywordInfo* CPPDStmtInfo::GetInfo(const PPDStatement& statement) {
  return GetInfo(statement.strKeyword);
}

}  // namespace PPDParser
