#include "ppd/stmt_info.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

#include "ppd/ascii_fold.h"

namespace PPDParser {

namespace {

// A folded keyword as the index orders it: by length, then by its units
// after the "*" that every keyword starts with, of which the first four are
// packed into one number so that most comparisons end without the text.
struct FoldedKey {
  std::u16string_view text;
  std::uint64_t head = 0;
};

// A row with its keyword folded, so lookups compare plain units.
struct IndexEntry {
  std::u16string folded;
  std::uint64_t head = 0;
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

static std::uint64_t HeadOf(std::u16string_view folded) {
  std::uint64_t head = 0;
  for (std::size_t i = 1; i <= 4; ++i) head = head << 16 | (i < folded.size() ? folded[i] : 0);
  return head;
}

static bool SortsBefore(const FoldedKey& a, const FoldedKey& b) {
  if (a.text.size() != b.text.size()) return a.text.size() < b.text.size();
  if (a.head != b.head) return a.head < b.head;
  return a.text < b.text;
}

static FoldedKey KeyOf(const IndexEntry& entry) { return {entry.folded, entry.head}; }

static SortedIndex BuildIndex() {
  SortedIndex index;
  for (const KeywordInfo& row : KeywordTable()) {
    IndexEntry& entry = index.entries[index.rows++];
    entry.info = &row;
    for (const char16_t* c = row.pszKeyword; *c != u'\0'; ++c) entry.folded.push_back(FoldAscii(*c));
    entry.head = HeadOf(entry.folded);
  }
  std::sort(index.entries.begin(), index.entries.begin() + index.rows,
            [](const IndexEntry& a, const IndexEntry& b) { return SortsBefore(KeyOf(a), KeyOf(b)); });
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
  FoldedKey key{folded, HeadOf(folded)};
  auto begin = index.entries.begin() + index.first_of_length[keyword.size()];
  auto end = index.entries.begin() + index.first_of_length[keyword.size() + 1];
  auto found = std::lower_bound(begin, end, key,
                                [](const IndexEntry& entry, const FoldedKey& key) { return SortsBefore(KeyOf(entry), key); });
  if (found == end || found->head != key.head || found->folded != folded) return nullptr;
  return found->info;
}

const KeywordInfo* CPPDStmtInfo::GetInfo(const PPDStatement& statement) {
  return GetInfo(statement.strKeyword);
}

}  // namespace PPDParser
