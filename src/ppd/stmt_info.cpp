// Looking up keyword rows through a hash index of folded keywords.
#include "ppd/stmt_info.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

namespace PPDParser {

namespace {

// Longest keyword a lookup may match, in UTF-16 units.
constexpr std::size_t kMaxKeywordUnits = 63;
// A folded keyword as whole words of four units, zero-padded, so that folding,
// hashing and comparing go a word (or a vector) at a time.
constexpr std::size_t kKeyWords = (kMaxKeywordUnits + 4) / 4;
using KeyWords = std::array<std::uint64_t, kKeyWords>;

// Open addressing with linear probing; with at most a third of the slots in
// use, a lookup of a keyword the table does not know mostly stops at once.
constexpr std::size_t kSlots = 1024;
static_assert(kSlots >= 3 * kKeywordSlots);

struct Row {
  std::uint64_t hash = 0;
  std::size_t units = 0;
  std::size_t first_word = 0;  // in KeywordIndex::words
  const KeywordInfo* info = nullptr;
};

struct KeywordIndex {
  std::vector<Row> rows;
  std::vector<std::uint64_t> words;
  std::array<std::uint16_t, kSlots> slots{};  // row number + 1; 0 = empty
};

}  // namespace

// Copies `keyword` into `key` with A-Z folded to a-z, eight units per step.
// Only the words that hashing and comparing read are written.
static void FoldInto(std::u16string_view keyword, KeyWords& key) {
  using Units = std::uint16_t __attribute__((vector_size(16)));
  std::size_t vectors = (keyword.size() + 7) / 8;
  if (vectors != 0) std::memset(key.data() + 2 * (vectors - 1), 0, sizeof(Units));
  std::memcpy(key.data(), keyword.data(), keyword.size() * sizeof(char16_t));
  for (std::size_t i = 0; i < vectors; ++i) {
    Units units;
    std::memcpy(&units, key.data() + 2 * i, sizeof units);
    // Lanes of A-Z compare all ones.
    // Scalars as the lanes' own type: clang 14 crashes on char16_t ones.
    Units upper = __builtin_convertvector(static_cast<Units>(units - std::uint16_t{u'A'}) < std::uint16_t{26}, Units);
    units += upper & std::uint16_t{u'a' - u'A'};
    std::memcpy(key.data() + 2 * i, &units, sizeof units);
  }
}

static std::size_t WordCount(std::size_t units) { return (units + 3) / 4; }

static std::uint64_t HashOf(const KeyWords& key, std::size_t units) {
  std::uint64_t hash = units;
  for (std::size_t i = 0; i < WordCount(units); ++i) hash = (hash ^ key[i]) * 0x9E3779B97F4A7C15u;
  return hash ^ (hash >> 32);
}

static KeywordIndex BuildIndex() {
  KeywordIndex index;
  for (const KeywordInfo& row : KeywordTable()) {
    std::u16string_view keyword(row.pszKeyword);
    KeyWords key;
    FoldInto(keyword, key);
    Row entry{HashOf(key, keyword.size()), keyword.size(), index.words.size(), &row};
    index.words.insert(index.words.end(), key.begin(), key.begin() + WordCount(keyword.size()));
    std::size_t slot = entry.hash % kSlots;
    while (index.slots[slot] != 0) slot = (slot + 1) % kSlots;
    index.rows.push_back(entry);
    index.slots[slot] = static_cast<std::uint16_t>(index.rows.size());
  }
  return index;
}

const KeywordInfo* CPPDStmtInfo::GetInfo(std::u16string_view keyword) {
  static const KeywordIndex index = BuildIndex();  // built once, thread-safely
  if (keyword.size() > kMaxKeywordUnits) return nullptr;
  KeyWords key;
  FoldInto(keyword, key);
  std::uint64_t hash = HashOf(key, keyword.size());
  for (std::size_t slot = hash % kSlots; index.slots[slot] != 0; slot = (slot + 1) % kSlots) {
    const Row& row = index.rows[index.slots[slot] - 1u];
    if (row.hash == hash && row.units == keyword.size() &&
        std::equal(key.begin(), key.begin() + WordCount(keyword.size()),
                   index.words.begin() + row.first_word)) {
      return row.info;
    }
  }
  return nullptr;
}

const KeywordInfo* CPPDStmtInfo::GetInfo(const PPDStatement& statement) {
  return GetInfo(statement.strKeyword);
}

}  // namespace PPDParser
