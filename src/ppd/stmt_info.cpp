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

// Longest keyword a lookup may match, in UTF-16 units.
constexpr std::size_t kMaxKeywordUnits = 63;

// Rows sorted by folded keyword, shorter keywords first: any total order
// serves a binary search, and with this one a lookup searches only the rows
// of its own length. The slots the table does not fill stay empty and sort
// last.
struct SortedIndex {
  std::array<IndexEntry, kKeywordSlots> entries;
  std::size_t rows = 0;
  // Rows of length n are entries[first_of_length[n], first_of_length[n + 1]).
  std::array<std::uint16_t, kMaxKeywordUnits + 2> first_of_length{};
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
  }
  std::sort(index.entries.begin(), index.entries.begin() + index.rows,
            [](const IndexEntry& a, const IndexEntry& b) { return SortsBefore(a.folded, b.folded); });
  std::size_t row = 0;
  for (std::size_t length = 0; length < index.first_of_length.size(); ++length) {
    while (row < index.rows && index.entries[row].folded.size() < length) ++row;
    index.first_of_length[length] = static_cast<std::uint16_t>(row);
  }
  return index;
}

const KeywordInfo* CPPDStmtInfo::GetInfo(std::u16string_view keyword) {
  static const SortedIndex index = BuildIndex();  // built once, thread-safely
  std::array<char16_t, kMaxKeywordUnits> buffer;
  if (keyword.size() > buffer.size()) return nullptr;
  std::transform(keyword.begin(), keyword.end(), buffer.begin(), FoldAscii);
  std::u16string_view folded(buffer.data(), keyword.size());
  auto begin = index.entries.begin() + index.first_of_length[keyword.size()];
  auto end = index.entries.begin() + index.first_of_length[keyword.size() + 1];
  auto found = std::lower_bound(begin, end, folded,
                                [](const IndexEntry& entry, std::u16string_view key) { return SortsBefore(entry.folded, key); });
  if (found == end || found->folded != folded) return nullptr;
  return found->info;
}

const KeywordInfo* CPPDStmtInfo::GetInfo(const PPDStatement& statement) {
  return GetInfo(statement.strKeyword);
}

}  // namespace PPDParser
