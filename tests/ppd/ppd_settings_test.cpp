// Parsing documents and grouping their statements: includes, languages,
// line ends, long lines, malformed statements, and where entries land.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ppd/file_io_plugin.h"
#include "ppd/language.h"
#include "ppd/ppd_settings.h"
#include "test_files.h"

namespace PPDParser {
namespace {

using bidi::test::FixtureDir;
using bidi::test::ScratchDir;
using bidi::test::Wide;

// prefix, number, suffix; appended piece by piece: g++ 12 at -O3 warns
// falsely (-Wrestrict) on a literal plus a temporary string.
std::string Numbered(const char* prefix, int number, const char* suffix) {
  // Numbered("f", 3, ".ppd") gives "f3.ppd".
  std::string text = prefix;
  text += std::to_string(number);
  text += suffix;
  return text;
}

// Copies the keywords in the order the document stores its statements, so one comparison checks
// order, number and absence of extras.
std::vector<std::u16string> Keywords(const CPPDSettings& document) {
  std::vector<std::u16string> keywords;
  for (const PPDStatement& s : document.GetStatements()) keywords.emplace_back(s.strKeyword);
  return keywords;
}

// Compares names exactly, case included, and looks in one list only. A null result therefore means
// "not in this list", which several tests expect. The pointer belongs to the document's entry and
// must not outlive it.
const CPPDEntry* FindEntry(const CPPDSettings& document, std::int32_t list, std::u16string_view name) {
  for (const auto& entry : document.GetEntryList(list)) {
    if (entry->strName == name) return entry.get();
  }
  return nullptr;
}

// Takes the names in stored order with duplicates kept, so tests can also pin the index that
// pOffOption is compared with.
std::vector<std::u16string> OptionNames(const CPPDEntry& entry) {
  std::vector<std::u16string> names;
  for (const PPDStatement* s : entry.vOptions) names.emplace_back(s->strOptionKeyword);
  return names;
}

// The code page is applied while lines are read, so two entries of one file can be decoded
// differently. *Before must keep its Windows-1252 reading even though the document ends up with
// code page 932.
TEST(Parse, LanguageVersionSwitchesTheCodePageForLaterLines) {
  CPPDSettings document(nullptr);
  ASSERT_TRUE(document.Parse(Wide(FixtureDir() / "japanese.ppd").c_str(), nullptr));
  EXPECT_EQ(std::u16string(document.GetLanguageCode()), u"ja");
  EXPECT_EQ(document.GetLangId(), 0x0411);
  EXPECT_EQ(document.GetCodePage(), 932);
  ASSERT_TRUE(document.BuildEntries());
  const CPPDEntry* before = FindEntry(document, kListUI, u"*Before");
  ASSERT_NE(before, nullptr);
  // The bytes are 0x91 and 0x4F: Windows-1252 reads them one by one as U+2018 and the letter O,
  // where Shift-JIS would take them as a single character.
  EXPECT_EQ(before->strDisplayName, u"\u2018O");  // Shift-JIS bytes read as Windows-1252
  const CPPDEntry* slot = FindEntry(document, kListUI, u"*InputSlot");
  ASSERT_NE(slot, nullptr);
  EXPECT_EQ(slot->strDisplayName, u"\u7D66\u7D19\u65B9\u6CD5");
  // Asserted, not just expected, because both options are indexed next.
  ASSERT_EQ(slot->vOptions.size(), 2u);
  EXPECT_EQ(slot->vOptions[0]->strOptionTranslation, u"\u81EA\u52D5");
  EXPECT_EQ(slot->vOptions[1]->strOptionTranslation, u"\u5354\u7D19" u"1");  // hex run in Shift-JIS
  ASSERT_NE(slot->pDefault, nullptr);
  EXPECT_EQ(slot->pDefault->strValue, u"Auto");
}

// Statement order, joined lines and the last line are all checked on one file, whose *ModelName
// must be kept although no line end follows it.
TEST(Parse, EveryLineEndAndNoFinalOne) {
  CPPDSettings document(nullptr);
  ASSERT_TRUE(document.Parse(Wide(FixtureDir() / "line_endings.ppd").c_str(), nullptr));
  EXPECT_EQ(Keywords(document), (std::vector<std::u16string>{u"*PPD-Adobe", u"*OpenUI", u"*DefaultDuplex", u"*Duplex",
                                                              u"*Duplex", u"*CloseUI", u"*ModelName"}));
  const auto& statements = document.GetStatements();
  EXPECT_EQ(statements[3].strValue, u"<</Duplex false>>setpagedevice");
  // The statement spans two lines, yet its expected value holds no line-end character.
  EXPECT_EQ(statements[3].nLineCount, 2);
  EXPECT_EQ(statements[4].strValue, u"<</Duplex true>>setpagedevice");
  EXPECT_EQ(statements[6].strValue, u"Endings");
  for (const PPDStatement& s : statements) EXPECT_EQ(s.nStatus, kStatementAccepted) << bidi::test::Narrow(s.strKeyword);
}

// An overlong line is not an error: Parse still returns true, what was read before it stays, and
// nothing from that line onward is added.
TEST(Parse, LineOf256BytesEndsTheSourceWithSuccess) {
  CPPDSettings document(nullptr);
  ASSERT_TRUE(document.Parse(Wide(FixtureDir() / "long_lines.ppd").c_str(), nullptr));
  EXPECT_EQ(Keywords(document), (std::vector<std::u16string>{u"*PPD-Adobe", u"*ModelName"}));
  // Written as *ModelName: "..." with one space, the keyword, colon, space and quotes take 14
  // bytes, so a value of 241 makes a line of 255, one below the length that ends the source.
  EXPECT_EQ(document.GetStatements()[1].strValue.size(), 241u);
}

// Included statements are spliced in where the *Include stood. The *Include itself leaves no
// statement, and no keyword shows up twice.
TEST(Parse, IncludesResolveBesideTheIncludingFileAndNeverRecurse) {
  CPPDSettings document(nullptr);
  ASSERT_TRUE(document.Parse(Wide(FixtureDir() / "include" / "main.ppd").c_str(), nullptr));
  EXPECT_EQ(Keywords(document),
            (std::vector<std::u16string>{u"*PPD-Adobe", u"*ModelName", u"*OpenUI", u"*DefaultMediaType",
                                         u"*MediaType", u"*CloseUI", u"*Product"}));
  // Index 4 is *MediaType. Offsets from different files can therefore repeat or run backwards
  // along the statement list, and mean nothing without their source.
  EXPECT_EQ(document.GetStatements()[4].nOffset, 25);  // offsets count within their own file
}

// Each of the twelve files holds one *Level statement and includes the next, so the number of
// statements tells how many files were read.
TEST(Parse, IncludeNestingStopsAtDepthEight) {
  ScratchDir dir;
  for (int i = 0; i < 12; ++i) {
    dir.Write(Numbered("f", i, ".ppd"),
              Numbered("*Level", i, ": x\n") + Numbered("*Include: \"f", i + 1, ".ppd\"\n"));
  }
  CPPDSettings document(nullptr);
  ASSERT_TRUE(document.Parse(Wide(dir.path() / "f0.ppd").c_str(), nullptr));
  // f0 is the file parsed and f1 to f8 are nested one to eight deep; f8's include of f9 is dropped
  // without making Parse fail, so *Level8 comes last.
  EXPECT_EQ(document.GetStatements().size(), 9u);  // the file and eight nested ones
  EXPECT_EQ(document.GetStatements().back().strKeyword, u"*Level8");
}

// Depth alone does not bound the work: eight levels that each include the next one ten times stay
// within the nesting limit but multiply. A limit on the number of sources has to cut this off.
TEST(Parse, RepeatedIncludesStopAtTheBudget) {
  ScratchDir dir;
  // Ten includes of the same file, so a repeated name is read again each time and not skipped as
  // already seen.
  auto fan_out = [](int level) {
    std::string text;
    for (int i = 0; i < 10; ++i) text += Numbered("*Include: \"l", level, ".ppd\"\n");
    return text;
  };
  // Level 8 names a ninth file that is never written; it would lie beyond the nesting limit in any
  // case.
  for (int level = 1; level <= 8; ++level) {
    std::string text = "*Leaf: x\n";
    text += fan_out(level + 1);
    dir.Write(Numbered("l", level, ".ppd"), text);
  }
  CPPDSettings document(nullptr);
  ASSERT_TRUE(document.Parse(Wide(dir.Write("top.ppd", fan_out(1))).c_str(), nullptr));
  // Each included file adds one *Leaf and top.ppd adds none, so the number of statements equals
  // the number of included sources read.
  EXPECT_EQ(document.GetStatements().size(), kMaxIncludedSources);  // ten to the eighth otherwise
}

// One document is parsed into again and again. Statements pile up across calls, even after a
// failed one, so each expected list below begins with what the earlier files left.
TEST(Parse, FailuresAndWhatStays) {
  ScratchDir dir;
  CPPDSettings document(nullptr);
  // A file that is not there counts as an empty source: success, and no statements.
  EXPECT_TRUE(document.Parse(Wide(dir.path() / "missing.ppd").c_str(), nullptr));
  EXPECT_TRUE(document.GetStatements().empty());

  auto bad = dir.Write("bad.ppd", "*A: x\r\n*Font F: \"(1)\" Standard ROM\r\n*B: y\r\n");
  // Text after the closing quote makes *Font malformed. Parsing of this file stops there, so *A
  // stays and *B is never reached.
  EXPECT_FALSE(document.Parse(Wide(bad).c_str(), nullptr));
  EXPECT_EQ(Keywords(document), (std::vector<std::u16string>{u"*A"}));
  // The offset is that of the statement's first byte: "*A: x" takes 5 bytes and CR LF 2 more, so
  // *Font begins at 7.
  EXPECT_EQ(document.GetErrorOffset(), 7);
  EXPECT_EQ(document.GetErrorSource(), Wide(bad));

  // A quoted value still open when the data ends loses only itself.
  auto open_quote = dir.Write("open.ppd", "*C: z\n*D: \"never\nclosed");
  EXPECT_TRUE(document.Parse(Wide(open_quote).c_str(), nullptr));
  EXPECT_EQ(Keywords(document), (std::vector<std::u16string>{u"*A", u"*C"}));
  // A successful Parse clears the error left by the one before; -1 stands for no error.
  EXPECT_EQ(document.GetErrorOffset(), -1);

  // A malformed statement in an included file ends only that file.
  dir.Write("inc_bad.ppd", "*E: 1\n*F: \"x\" y\n*G: 2\n");
  auto includer = dir.Write("includer.ppd", "*Include: \"inc_bad.ppd\"\n*H: 3\n");
  EXPECT_TRUE(document.Parse(Wide(includer).c_str(), nullptr));
  // *E precedes the bad *F and is kept, *G after it is lost, and the includer goes on to *H.
  EXPECT_EQ(Keywords(document), (std::vector<std::u16string>{u"*A", u"*C", u"*E", u"*H"}));
}

// A statement that breaks its keyword's expectations is still stored, with the reason in nStatus,
// and Parse succeeds. Only a malformed line ends a source.
TEST(Parse, ValidationMarksEveryStatement) {
  ScratchDir dir;
  auto file = dir.Write("v.ppd",
                        "*PageSize: \"no option\"\n"
                        "*ModelName: unquoted\n"
                        "*Unknown: x\n"
                        "*OpenUI *Foo: PickOne\n"
                        "*Include: unquoted.ppd\n");
  CPPDSettings document(nullptr);
  ASSERT_TRUE(document.Parse(Wide(file).c_str(), nullptr));
  std::vector<std::int32_t> status;
  for (const PPDStatement& s : document.GetStatements()) status.push_back(s.nStatus);
  // In file order: *PageSize lacks its option, *ModelName is not quoted, *Unknown has nothing to
  // be held against and passes, *OpenUI passes. The unquoted *Include remains as a statement of
  // the wrong type, whereas an include that is followed leaves none.
  EXPECT_EQ(status, (std::vector<std::int32_t>{kStatementOptionMissing, kStatementWrongValueType, kStatementAccepted,
                                               kStatementAccepted, kStatementWrongValueType}));
}

// The first file is read through the plug-in given to the constructor, the second through the one
// passed to Parse. Language and statements belong to the document and carry over between the two
// calls.
TEST(Parse, ThroughAPrototypeAndALaterLanguage) {
  ScratchDir dir;
  auto first = dir.Write("a.ppd", "*ModelName: \"A\"\n");
  auto second = dir.Write("b.ppd", "*LanguageVersion: French\n*Product: \"(B)\"\n");
  CFileIOPlugIn prototype;
  CPPDSettings document(&prototype);
  ASSERT_TRUE(document.Parse(Wide(first).c_str(), nullptr));
  // No *LanguageVersion has been read yet, so this and the code page 3 below are the starting
  // values, the same ones an unknown language leaves in the SetLanguage test.
  EXPECT_EQ(std::u16string(document.GetLanguageCode()), u"en");
  EXPECT_EQ(document.GetCodePage(), 3);
  ASSERT_TRUE(document.Parse(Wide(second).c_str(), &prototype));
  EXPECT_EQ(std::u16string(document.GetLanguageCode()), u"fr");
  EXPECT_EQ(document.GetLangId(), 0x040C);
  EXPECT_EQ(document.GetCodePage(), 1252);
  // One statement from the first file and two from the second; *LanguageVersion is stored like the
  // others.
  EXPECT_EQ(document.GetStatements().size(), 3u);
}

// Names match without regard to case. An unknown or empty name returns false and leaves the
// language code, language id and code page at their starting values.
TEST(SetLanguage, Table) {
  struct {
    std::u16string name;
    bool changed;
    std::u16string code;
    std::uint16_t lang_id;
    std::uint16_t code_page;
  } cases[] = {
      {u"japanese", true, u"ja", 0x0411, 932},
      {u"SimpChinese", true, u"zh_hans", 0x0804, 936},
      {u"Chinese", true, u"zh_CN", 0x0804, 936},
      {u"TradChinese", true, u"zh_hant", 0x0404, 950},
      {u"RUSSIAN", true, u"ru", 0x0419, 1251},
      {u"Portuguese", true, u"pt_BR", 0x0416, 1252},
      {u"Klingon", false, u"en", 0, 3},
      {u"", false, u"en", 0, 3},
  };
  for (const auto& c : cases) {
    // A fresh document for each case, so that the false cases show the starting values and not the
    // language of the case before.
    CPPDSettings document(nullptr);
    EXPECT_EQ(SetLanguage(document, c.name), c.changed) << bidi::test::Narrow(c.name);
    EXPECT_EQ(std::u16string(document.GetLanguageCode()), c.code);
    EXPECT_EQ(document.GetLangId(), c.lang_id);
    EXPECT_EQ(document.GetCodePage(), c.code_page);
  }
  EXPECT_EQ(LanguageTable().size(), 18u);
}

TEST(BuildEntries, ExtensionLinesGroupsAndConstraints) {
  CPPDSettings document(nullptr);
  ASSERT_TRUE(document.Parse(Wide(FixtureDir() / "extensions.ppd").c_str(), nullptr));
  ASSERT_TRUE(document.BuildEntries());
  // Indexes into the entry lists begin at 0, and list 0 receives nothing from this file.
  EXPECT_TRUE(document.GetEntryList(0).empty());

  const CPPDEntry* finisher = FindEntry(document, kListInstallable, u"*Finisher");
  ASSERT_NE(finisher, nullptr);
  EXPECT_EQ(OptionNames(*finisher), (std::vector<std::u16string>{u"None", u"Installed"}));
  // The off option is a pointer to one of the entry's own option statements, not a copy. Here it
  // is the first option, None; for *Toner below it is the second.
  EXPECT_EQ(finisher->pOffOption, finisher->vOptions[0]);
  EXPECT_EQ(finisher->strDisplayName, u"Finisher");
  ASSERT_EQ(finisher->vOthers.size(), 1u);  // the *OpenUI statement and its PickOne
  EXPECT_EQ(finisher->vOthers[0]->strValue, u"PickOne");

  const CPPDEntry* toner = FindEntry(document, kListDriver, u"*Toner");
  ASSERT_NE(toner, nullptr);
  EXPECT_EQ(toner->pOffOption, toner->vOptions[1]);

  const CPPDEntry* staple = FindEntry(document, kListExtensionUI, u"*Staple");
  ASSERT_NE(staple, nullptr);
  EXPECT_EQ(OptionNames(*staple), (std::vector<std::u16string>{u"Off", u"On"}));  // KORNONUI joined it
  ASSERT_NE(staple->pDefault, nullptr);
  // The line was merged into the entry of the extension UI list, so no second *Staple may be left
  // here.
  EXPECT_EQ(FindEntry(document, kListExtension, u"*Staple"), nullptr);
  // Range and job note entries are named without the leading asterisk that keyword entries carry,
  // so a lookup for "*Copies" would not find this one.
  EXPECT_EQ(FindEntry(document, kListExtensionUI, u"Copies")->nType, kEntryRange);
  EXPECT_EQ(FindEntry(document, kListExtensionUI, u"Note")->nType, kEntryJobNote);

  EXPECT_NE(FindEntry(document, kListExtension, u"*Punch"), nullptr);
  EXPECT_NE(FindEntry(document, kListExtension, u"*Comment"), nullptr);
  const CPPDEntry* flags = FindEntry(document, kListExtension, u"*KORFlags");
  ASSERT_NE(flags, nullptr);
  ASSERT_EQ(flags->vOthers.size(), 1u);
  // The leading space is part of the stored value; extension values are not trimmed.
  EXPECT_EQ(flags->vOthers[0]->strValue, u" 1 2 3");

  const CPPDEntry* duplex = FindEntry(document, kListPrinterSpecific, u"*Duplex");
  ASSERT_NE(duplex, nullptr);
  ASSERT_NE(duplex->pDefault, nullptr);
  EXPECT_EQ(duplex->pDefault->strValue, u"DuplexNoTumble");
  EXPECT_EQ(FindEntry(document, kListUI, u"*Duplex"), nullptr);  // the real UI key is untouched
  EXPECT_NE(FindEntry(document, kListPrinterSpecific, u"*Resolution"), nullptr);

  ASSERT_NE(document.GetUIConstraints(), nullptr);
  // The accessor hands out the same entry that sits in the general list, so the two must be one
  // object.
  EXPECT_EQ(document.GetUIConstraints(), FindEntry(document, kListGeneral, u"*UIConstraints"));
  EXPECT_EQ(document.GetUIConstraints()->nType, kEntryConstraints);
  ASSERT_NE(document.GetNonUIConstraints(), nullptr);
  EXPECT_EQ(document.GetNonUIConstraints()->vOthers.size(), 1u);
}

// Each case parses a small document and names the list an entry must be in.
TEST(BuildEntries, Routing) {
  // With no list of its own, *Option1 follows its group to the installable list, while *InputSlot
  // keeps the UI list inside the same group. An unrecognised group sends even a loose statement to
  // the UI list, but only until *CloseGroup: *Loose lands there and *Later in the general list.
  // For nested groups the outer one decides, so *Nested goes to the driver list.
  struct {
    const char* text;
    std::int32_t list;
    std::u16string name;
    // Expected size of vOptions. It is 0 for statements without an option keyword, such as *Loose:
    // x.
    std::size_t options;
  } cases[] = {
      {"*OpenUI *InstalledMemory/Memory: PickOne\n*InstalledMemory 64MB: \"\"\n*CloseUI: *InstalledMemory\n",
       kListInstallable, u"*InstalledMemory", 1},
      {"*OpenGroup: InstallableOptions\n*OpenUI *InputSlot/Source: PickOne\n*InputSlot A: \"\"\n"
       "*CloseUI: *InputSlot\n*CloseGroup: InstallableOptions\n",
       kListUI, u"*InputSlot", 1},  // the keyword's own list wins over the group
      {"*OpenGroup: InstallableOptions\n*OpenUI *Option1/Tray: Boolean\n*Option1 True: \"\"\n*CloseUI: *Option1\n",
       kListInstallable, u"*Option1", 1},
      {"*OpenGroup: Other\n*OpenUI *Option2/X: Boolean\n*Option2 True: \"\"\n*CloseUI: *Option2\n", kListUI,
       u"*Option2", 1},
      {"*OpenGroup: Other\n*Loose: x\n*CloseGroup: Other\n*Later: y\n", kListUI, u"*Loose", 0},
      {"*OpenGroup: Other\n*Loose: x\n*CloseGroup: Other\n*Later: y\n", kListGeneral, u"*Later", 0},
      {"*OpenGroup: DriverProperties\n*OpenGroup: InstallableOptions\n*Nested: x\n", kListDriver, u"*Nested", 0},
      {"*DefaultInputSlot: A\n*OpenUI *InputSlot/Source: PickOne\n*InputSlot A: \"\"\n*CloseUI: *InputSlot\n",
       kListUI, u"*InputSlot", 1},
      {"*OpenUI *A/A: PickOne\n*A X: \"\"\n*OpenUI *B/B: PickOne\n*B Y: \"\"\n*CloseUI: *B\n", kListUI, u"*A", 1},
      {"*OpenUI: PickOne\n*Odd: x\n", kListGeneral, u"*Odd", 0},  // no option keyword: no block
  };
  // One directory serves all cases; each writes r.ppd anew before parsing it.
  ScratchDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // Must be new for each case, because Parse adds to the statements a document already holds.
    CPPDSettings document(nullptr);
    ASSERT_TRUE(document.Parse(Wide(dir.Write("r.ppd", c.text)).c_str(), nullptr));
    ASSERT_TRUE(document.BuildEntries());
    const CPPDEntry* entry = FindEntry(document, c.list, c.name);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->vOptions.size(), c.options);
  }
}

// Everything up to *CloseUI belongs to *Duplex, whatever its keyword. The entry then sorts the
// lines by kind: options, query, parameter, and the rest into vOthers.
TEST(BuildEntries, BlockContentsAndOffOption) {
  ScratchDir dir;
  auto file = dir.Write("b.ppd",
                        "*OpenUI *Duplex/Two-Sided: PickOne\n"
                        "*OrderDependency: 50 AnySetup *Duplex\n"
                        "*DefaultDuplex: None\n"
                        "*Duplex off/Lower: \"\"\n"
                        "*Duplex Off/Off: \"\"\n"
                        "*?Duplex: \"query\"\n"
                        "*ParamDuplex X: 1\n"
                        "*OpenUI *Inner/Inner: PickOne\n"
                        "*Inner A: \"\"\n"
                        "*CloseUI: *Duplex\n"
                        "*Inner B: \"\"\n");
  CPPDSettings document(nullptr);
  ASSERT_TRUE(document.Parse(Wide(file).c_str(), nullptr));
  ASSERT_TRUE(document.BuildEntries());
  const CPPDEntry* duplex = FindEntry(document, kListUI, u"*Duplex");
  ASSERT_NE(duplex, nullptr);
  // Both spellings are kept as separate options, and A from *Inner A is not taken for an option of
  // *Duplex.
  EXPECT_EQ(OptionNames(*duplex), (std::vector<std::u16string>{u"off", u"Off"}));
  // The option spelled exactly Off is chosen, although the lower-case one comes first.
  EXPECT_EQ(duplex->pOffOption, duplex->vOptions[1]);
  ASSERT_NE(duplex->pQuery, nullptr);
  // *ParamDuplex is matched to the block by the keyword after its Param prefix and kept out of
  // vOthers, so it is not among the four counted below.
  EXPECT_EQ(duplex->vParameters.size(), 1u);
  // *OpenUI Duplex, *OrderDependency, the inner *OpenUI and the inner option.
  EXPECT_EQ(duplex->vOthers.size(), 4u);
  EXPECT_EQ(duplex->strDisplayName, u"");  // the inner option's empty translation came last
  // An *OpenUI inside an open block starts no block of its own, so *Inner gets no UI entry. Only
  // *Inner B, which follows *CloseUI, makes an entry, and that one goes to the general list.
  EXPECT_EQ(FindEntry(document, kListUI, u"*Inner"), nullptr);
  EXPECT_NE(FindEntry(document, kListGeneral, u"*Inner"), nullptr);  // after the block closed
}

}  // namespace
}  // namespace PPDParser
