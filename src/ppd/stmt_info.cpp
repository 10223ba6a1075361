#include "ppd/stmt_info.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "ppd/ascii_fold.h"

namespace PPDParser {

namespace {

// A row with its keyword folded, so lookups compare plain units.
struct IndexEntry {
  std::u16string folded;
  const KeywordInfo* info = nullptr;
};

// Rows sorted by folded keyword, shorter keywords first: any total order
// serves a binary search, and this one mostly decides on the length. The
// slots the table does not fill stay empty and sort last.
struct SortedIndex {
  std::array<IndexEntry, kKeywordSlots> entries;
  std::size_t rows = 0;
  std::size_t longest = 0;
};

}  // namespace

static bool SortsBefore(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return a.size() < b.size();
  return std::memcmp(a.data(), b.data(), a.size() * sizeof(char16_t)) < 0;
}

static SortedIndex BuildIndex() {
  SortedIndex index;
  for (const KeywordInfo& row : KeywordTable()) {
    IndexEntry& entry = index.entries[index.rows++];
    entry.info = &row;
    for (const char16_t* c = row.pszKeyword; *c != u'\0'; ++c) entry.folded.push_back(FoldAscii(*c));
    index.longest = std::max(index.longest, entry.folded.size());
  }
  std::sort(index.entries.begin(), index.entries.begin() + index.rows,
            [](const IndexEntry& a, const IndexEntry& b) { return SortsBefore(a.folded, b.folded); });
  return index;
}

const KeywordInfo* CPPDStmtInfo::GetInfo(std::u16string_view keyword) {
  static const SortedIndex index = BuildIndex();  // built once, thread-safely
  std::array<char16_t, 64> buffer;
  if (keyword.size() > index.longest || keyword.size() > buffer.size()) return nullptr;
  std::transform(keyword.begin(), keyword.end(), buffer.begin(), FoldAscii);
  std::u16string_view folded(buffer.data(), keyword.size());
  auto end = index.entries.begin() + index.rows;
  auto found = std::lower_bound(index.entries.begin(), end, folded,
                                [](const IndexEntry& entry, std::u16string_view key) { return SortsBefore(entry.folded, key); });
  if (found == end || found->folded != folded) return nullptr;
  return found->info;
}

const KeywordInfo* CPPDStmtInfo::GetInfo(const PPDStatement& statement) {
  return GetInfo(statement.strKeyword);
}

}  // namespace PPDParser
