// The keyword table and its lookup: one row per keyword, the shared and fixed
// ids, and case-insensitive search.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "ppd/stmt_info.h"
#include "test_files.h"

namespace PPDParser {
namespace {

// Walks the whole keyword table and holds it against CPPDStmtInfo::GetInfo, the lookup over the
// same rows. This first test gathers keywords by id to see which ids are shared, the second
// samples single rows field by field, and the third probes how keys are compared. Lookup results
// are compared as addresses, so a hit must be the table's own row and not merely an equal one.
TEST(KeywordTable, EveryRowIsFoundAndIdsAreItsOwnButForTheKorPairs) {
  std::span<const KeywordInfo> table = KeywordTable();
  EXPECT_EQ(table.size(), 265u);
  std::map<std::int32_t, std::set<std::u16string>> keywords_by_id;
  for (const KeywordInfo& row : table) {
    // Were a keyword listed twice, one of its two rows would fail here, because the lookup can
    // return only one address for it.
    EXPECT_EQ(CPPDStmtInfo::GetInfo(row.pszKeyword), &row) << bidi::test::Narrow(row.pszKeyword);
    EXPECT_GT(row.nId, 0);
    EXPECT_LT(row.nId, kKeywordSlots);
    keywords_by_id[row.nId].insert(row.pszKeyword);
  }
  const std::set<std::set<std::u16string>> shared = {
      {u"*KORRange", u"*Range"},
      {u"*KORUnitRange", u"*UnitRange"},
      {u"*KORFloatRange", u"*FloatRange"},
      {u"*KORJobNote", u"*JobNote"},
  };
  // The loop checks only that sharing, where it occurs, is one of the permitted pairs; a pair that
  // stopped sharing would pass it and be caught by the count of ids below.
  for (const auto& [id, keywords] : keywords_by_id) {
    if (keywords.size() > 1) {
      EXPECT_TRUE(shared.count(keywords)) << "id " << id;
    }
  }
  // 265 rows with four pairs sharing one id each leave 265 - 4 = 261 distinct ids.
  EXPECT_EQ(keywords_by_id.size(), 261u);
  EXPECT_EQ(CPPDStmtInfo::GetInfo(u"*UIConstraints")->nId, 11);
  EXPECT_EQ(CPPDStmtInfo::GetInfo(u"*NonUIConstraints")->nId, 12);
}

TEST(KeywordTable, RowsCarryTheirExpectations) {
  struct {
    std::u16string keyword;
    // In the order of nClass, nValueType, nOptionRequired and nList, so the numbers in each row
    // below must keep that order.
    std::int32_t klass, value_type, option_required, list;
  } rows[] = {
      {u"*End", kKeywordStructure, kValueNoValue, 0, 0},
      {u"*OpenUI", kKeywordStructure, kValueString, 1, 5},
      {u"*DefaultInstalledMemory", kKeywordOrdinary, kValueString, 0, 2},
      {u"*InstalledMemory", kKeywordOrdinary, kValueInvocation, 1, 2},
      {u"*?Duplex", kKeywordOrdinary, kValueQuoted, 0, 5},
      {u"*PageSize", kKeywordRequired, kValueInvocation, 1, 0},
      {u"*KORJobNote", kKeywordStructure, kValueString, 1, 6},
      {u"*KORFlags", kKeywordStructure, kValueExtension, 0, 7},
      {u"*VXShortcut", kKeywordStructure, kValueExtension, 0, 0},
      {u"*KORFloatRange", kKeywordStructure, kValueCompound, 1, 6},
      {u"*Include", kKeywordStructure, kValueQuoted, 0, 0},
      {u"*Font", kKeywordOrdinary, kValueString, 1, 0},
  };
  for (const auto& r : rows) {
    const KeywordInfo* info = CPPDStmtInfo::GetInfo(r.keyword);
    // Stops the test on a missing keyword, since the checks that follow read through the pointer.
    ASSERT_NE(info, nullptr) << bidi::test::Narrow(r.keyword);
    EXPECT_EQ(info->nClass, r.klass) << bidi::test::Narrow(r.keyword);
    EXPECT_EQ(info->nValueType, r.value_type) << bidi::test::Narrow(r.keyword);
    EXPECT_EQ(info->nOptionRequired, r.option_required) << bidi::test::Narrow(r.keyword);
    EXPECT_EQ(info->nList, r.list) << bidi::test::Narrow(r.keyword);
  }
}

TEST(KeywordTable, LookupFoldsOnlyAsciiCase) {
  EXPECT_EQ(CPPDStmtInfo::GetInfo(u"*INPUTSLOT"), CPPDStmtInfo::GetInfo(u"*InputSlot"));
  EXPECT_NE(CPPDStmtInfo::GetInfo(u"*inputslot"), nullptr);
  // One character short here and one too many on the next line: neither a prefix nor an extension
  // of a keyword matches.
  EXPECT_EQ(CPPDStmtInfo::GetInfo(u"*InputSlo"), nullptr);
  EXPECT_EQ(CPPDStmtInfo::GetInfo(u"*InputSlots"), nullptr);
  EXPECT_EQ(CPPDStmtInfo::GetInfo(u"*\u0130nputSlot"), nullptr);  // dotted capital I is not folded
  EXPECT_EQ(CPPDStmtInfo::GetInfo(u"*\uFF29nputSlot"), nullptr);  // nor is a fullwidth I
  EXPECT_EQ(CPPDStmtInfo::GetInfo(u"*\u0169nputSlot"), nullptr);  // low byte of an "i" only
  EXPECT_EQ(CPPDStmtInfo::GetInfo(u"*DefaultStapleX"), CPPDStmtInfo::GetInfo(u"*defaultstaplex"));
  EXPECT_NE(CPPDStmtInfo::GetInfo(u"*DefaultStapleX"), CPPDStmtInfo::GetInfo(u"*DefaultStapleY"));
  // Sixty trailing spaces are not trimmed away, so an overlong key finds nothing.
  EXPECT_EQ(CPPDStmtInfo::GetInfo(std::u16string(u"*InputSlot") + std::u16string(60, u' ')),
            nullptr);
  EXPECT_EQ(CPPDStmtInfo::GetInfo(u""), nullptr);
  EXPECT_EQ(CPPDStmtInfo::GetInfo(u"*"), nullptr);
  // Every keyword sorts apart from every other under the folding.
  std::set<std::u16string> folded;
  for (const KeywordInfo& row : KeywordTable()) {
    std::u16string key = row.pszKeyword;
    // Lower case lies 32 above upper case in ASCII: 'A' is 65 and becomes 97, 'a'. Other
    // characters stay as they are.
    for (char16_t& c : key) c = (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c;
    EXPECT_TRUE(folded.insert(key).second);
  }
}

}  // namespace
}  // namespace PPDParser
