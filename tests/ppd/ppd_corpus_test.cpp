// Parses the PPD files of Debian's driver packages (extracted by the
// ppd_corpus_extract fixture) and compares each result with a tally made
// apart from the parser: the malformed files fail at the line where their
// first malformed statement begins, every other file parses, and the counts
// of *OpenUI and *UIConstraints lines match what was grouped.
// BIDI_PPD_CORPUS_STRIDE=n checks every n-th file only.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ppd/ppd_settings.h"
#include "support/source_tree.h"
#include "test_files.h"

namespace PPDParser {
namespace {

struct Expectation {
  std::string name;
  int bad_line;  // 0: parses
  int open_ui_lines;
  int open_ui_keys;
  int constraint_lines;
};

std::filesystem::path CorpusDir() { return bidi::test::BuildPath("ppd-corpus"); }

std::vector<Expectation> LoadExpectations() {
  std::size_t stride = 1;
  if (const char* value = std::getenv("BIDI_PPD_CORPUS_STRIDE")) stride = std::max(1, std::atoi(value));
  std::ifstream in(CorpusDir() / "expect.tsv");
  std::vector<Expectation> all;
  std::string line;
  std::getline(in, line);  // the stamp of the script that wrote it
  for (std::size_t i = 0; std::getline(in, line); ++i) {
    if (i % stride != 0) continue;
    std::istringstream fields(line);
    Expectation e;
    std::getline(fields, e.name, '\t');
    fields >> e.bad_line >> e.open_ui_lines >> e.open_ui_keys >> e.constraint_lines;
    all.push_back(e);
  }
  return all;
}

// 1-based number of the line that starts at byte `offset`; CR LF and LF CR
// end one line each.
int LineAt(const std::filesystem::path& file, std::int32_t offset) {
  std::ifstream in(file, std::ios::binary);
  std::string bytes(static_cast<std::size_t>(offset), '\0');
  in.read(bytes.data(), offset);
  int line = 1;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] != '\r' && bytes[i] != '\n') continue;
    if (i + 1 < bytes.size() && bytes[i + 1] != bytes[i] && (bytes[i + 1] == '\r' || bytes[i + 1] == '\n')) ++i;
    ++line;
  }
  return line;
}

struct Tally {
  int open_ui_statements = 0;
  int constraint_statements = 0;
  int ui_entries = 0;  // entries opened by an *OpenUI
};

Tally Count(const CPPDSettings& document) {
  Tally tally;
  for (const PPDStatement& s : document.GetStatements()) {
    tally.open_ui_statements += s.strKeyword == u"*OpenUI";
    tally.constraint_statements += s.strKeyword == u"*UIConstraints";
  }
  for (std::int32_t list = 0; list < kEntryListCount; ++list) {
    for (const auto& entry : document.GetEntryList(list)) {
      bool opened = !entry->vOthers.empty() && entry->vOthers.front()->strKeyword == u"*OpenUI" &&
                    entry->vOthers.front()->nStatus == kStatementAccepted;
      tally.ui_entries += opened;
    }
  }
  return tally;
}

TEST(PpdCorpus, EveryFileParsesAsTallied) {
  std::vector<Expectation> expectations = LoadExpectations();
  ASSERT_FALSE(expectations.empty()) << "no corpus in " << CorpusDir();
  int failed_files = 0;
  int malformed = 0;
  for (const Expectation& e : expectations) {
    SCOPED_TRACE(e.name);
    int parts_before = ::testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count();
    std::filesystem::path file = CorpusDir() / e.name;
    CPPDSettings document(nullptr);
    bool parsed = document.Parse(bidi::test::Wide(file).c_str(), nullptr);
    ASSERT_TRUE(document.BuildEntries());
    if (e.bad_line != 0) {
      ++malformed;
      EXPECT_FALSE(parsed);
      if (!parsed) {
        EXPECT_EQ(LineAt(file, document.GetErrorOffset()), e.bad_line);
      }
    } else {
      EXPECT_TRUE(parsed);
      Tally tally = Count(document);
      EXPECT_EQ(tally.open_ui_statements, e.open_ui_lines);
      EXPECT_EQ(tally.ui_entries, e.open_ui_keys);
      EXPECT_EQ(tally.constraint_statements, e.constraint_lines);
    }
    int parts_after = ::testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count();
    if (parts_after != parts_before && ++failed_files >= 20) FAIL() << "stopping after 20 files";
  }
  std::printf("%zu files, %d malformed\n", expectations.size(), malformed);
}

}  // namespace
}  // namespace PPDParser
