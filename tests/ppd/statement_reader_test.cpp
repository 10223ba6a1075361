// Statement recognition: keyword, option, translation and value syntax, the
// "*%" prefixes, quoted values over several lines, and malformed statements.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "ppd/mem_io.h"
#include "ppd/ppd_settings.h"
#include "ppd/statement_reader.h"
#include "ppd/stmt_info.h"
#include "ppd/translation.h"
#include "test_files.h"

namespace PPDParser {
namespace {

// Runs short PPD texts through ReadStatement from memory and compares the resulting PPDStatement,
// field by field, with a table of expected values. Two answers are kept apart throughout: the
// return value tells whether the text was well formed, and the optional tells whether the line was
// a statement at all. The table goes through ExpectStatement, which gives each row its own
// document, and ReadFirst, which reads once from a new stream. The offset and over-long line tests
// hold the stream themselves, because they also look at its status or read on. DecodeTranslation
// is tested directly.
struct Expected {
  std::u16string keyword;
  std::u16string base_keyword;
  std::int32_t klass;
  std::int32_t kind;
  std::int32_t value_type;
  // Not a plain count of newlines: rows that end without a value expect 0, a value on one line
  // gives 1, and the compound rows expect 2 although their text is a single line.
  std::int32_t line_count;
  // The defaults let a row stop after its last non-empty field, and the omitted texts are then
  // still compared, as empty strings.
  std::u16string option = u"";
  std::u16string option_translation = u"";
  std::u16string value = u"";
  std::u16string value_translation = u"";
};

struct Case {
  const char* text;
  std::optional<Expected> statement;  // none: the line is no statement
};

// Reads the first statement of `text` into `document`, which keeps its texts;
// false when it is malformed.
bool ReadFirst(CPPDSettings& document, const std::string& text, std::optional<PPDStatement>& statement) {
  // The length is passed without the terminating NUL, so a text may end in the middle of a line,
  // as most table rows do. The stream is local, so each call starts at the beginning of its own
  // text.
  CMemIO stream(text.data(), static_cast<std::uint32_t>(text.size()));
  return ReadStatement(document, stream, statement);
}

void ExpectStatement(const Case& c) {
  SCOPED_TRACE(c.text);
  // Declared before the statement so that it is destroyed after it, since the statement's texts
  // are kept by the document.
  CPPDSettings document(nullptr);
  std::optional<PPDStatement> s;
  // A failed ASSERT leaves only this helper, so the loop in the Syntax test still goes on to the
  // next row.
  ASSERT_TRUE(ReadFirst(document, c.text, s));
  // Must stay an ASSERT: once both sides agree, a statement that was read guarantees that
  // c.statement can be dereferenced below.
  ASSERT_EQ(s.has_value(), c.statement.has_value());
  if (!s) return;
  const Expected& e = *c.statement;
  EXPECT_EQ(s->strKeyword, e.keyword);
  EXPECT_EQ(s->strBaseKeyword, e.base_keyword);
  EXPECT_EQ(s->nClass, e.klass);
  EXPECT_EQ(s->nKind, e.kind);
  EXPECT_EQ(s->nValueType, e.value_type);
  EXPECT_EQ(s->nLineCount, e.line_count);
  EXPECT_EQ(s->strOptionKeyword, e.option);
  EXPECT_EQ(s->strOptionTranslation, e.option_translation);
  EXPECT_EQ(s->strValue, e.value);
  EXPECT_EQ(s->strValueTranslation, e.value_translation);
  // The lookup uses the full keyword and not the base one, after any "*%" prefix is gone: for
  // "*%PS_DefaultDuplex" it is "*DefaultDuplex", not "*Duplex".
  EXPECT_EQ(s->pInfo, CPPDStmtInfo::GetInfo(e.keyword));
}

// The class follows from what comes after the star, and the base keyword is what remains:
// "*DefaultInputSlot" gives "*InputSlot", "*?Duplex" gives "*Duplex", and "*ParamCustomPageSize"
// gives "*CustomPageSize". The match is case-sensitive, so "*defaultDuplex" stays in kClassMain
// and is its own base. A quoted value counts as kValueInvocation when the statement has an option
// or is a query, and as kValueQuoted otherwise.
TEST(ReadStatement, Syntax) {
  // One blank separates keyword and option, so the second blank of "*Foo  Bar: 1" belongs to the
  // option. An option part that is not well formed, as in "*Foo Bar Baz: 1", leaves the keyword
  // alone with kValueNone and is no error. In the compound rows the quotes and the blank after the
  // colon disappear, giving "(1;999;1;1;0):code", whereas "*Range Copies: 1: plain" keeps just
  // "plain".
  const Case cases[] = {
      {"*End", Expected{u"*End", u"*End", kClassMain, 0, kValueNoValue, 0}},
      {"*OpenUI *InputSlot/Paper Source: PickOne",
       Expected{u"*OpenUI", u"*OpenUI", kClassMain, 5, kValueString, 1, u"*InputSlot", u"Paper Source", u"PickOne"}},
      {"*PageSize Letter/US Letter: \"<</PageSize[612 792]>>setpagedevice\"",
       Expected{u"*PageSize", u"*PageSize", kClassMain, 0, kValueInvocation, 1, u"Letter", u"US Letter",
                u"<</PageSize[612 792]>>setpagedevice"}},
      {"*DefaultInputSlot: Auto", Expected{u"*DefaultInputSlot", u"*InputSlot", kClassDefault, 5, kValueString, 1,
                                            u"", u"", u"Auto"}},
      {"*?Duplex: \"query\"", Expected{u"*?Duplex", u"*Duplex", kClassQuery, 5, kValueInvocation, 1, u"", u"",
                                        u"query"}},
      {"*ParamCustomPageSize Width: 1 points 0 100",
       Expected{u"*ParamCustomPageSize", u"*CustomPageSize", kClassParam, 0, kValueString, 1, u"Width", u"",
                u"1 points 0 100"}},
      {"*defaultDuplex: None", Expected{u"*defaultDuplex", u"*defaultDuplex", kClassMain, 5, kValueString, 1, u"",
                                         u"", u"None"}},
      {"*ModelName: \"Model X\"", Expected{u"*ModelName", u"*ModelName", kClassMain, 0, kValueQuoted, 1, u"", u"",
                                           u"Model X"}},
      {"*Foo: ^Sym bol", Expected{u"*Foo", u"*Foo", kClassMain, 0, kValueSymbol, 1, u"", u"", u"Sym bol"}},
      {"*Foo: value/Translated: text",
       Expected{u"*Foo", u"*Foo", kClassMain, 0, kValueString, 1, u"", u"", u"value", u"Translated: text"}},
      {"*Foo: \"v\" /Trans", Expected{u"*Foo", u"*Foo", kClassMain, 0, kValueQuoted, 1, u"", u"", u"v", u"Trans"}},
      {"*Foo:", Expected{u"*Foo", u"*Foo", kClassMain, 0, kValueNoValue, 0}},
      {"*Foo:  \t", Expected{u"*Foo", u"*Foo", kClassMain, 0, kValueNone, 0}},
      {"*Foo Bar:", Expected{u"*Foo", u"*Foo", kClassMain, 0, kValueNoValue, 0, u"Bar"}},
      {"*Foo Bar Baz: 1", Expected{u"*Foo", u"*Foo", kClassMain, 0, kValueNone, 0}},
      {"*Foo Bar/No colon", Expected{u"*Foo", u"*Foo", kClassMain, 0, kValueNone, 0}},
      {"*Foo  Bar: 1", Expected{u"*Foo", u"*Foo", kClassMain, 0, kValueString, 1, u" Bar", u"", u"1"}},
      {"*Foo <48656c6C6F>/<48 69>!: x",
       Expected{u"*Foo", u"*Foo", kClassMain, 0, kValueString, 1, u"Hello", u"Hi!", u"x"}},
      {"*KORFlags: a b ", Expected{u"*KORFlags", u"*KORFlags", kClassMain, 7, kValueExtension, 1, u"", u"", u" a b "}},
      {"*KORGroup  lead", Expected{u"*KORGroup", u"*KORGroup", kClassMain, 7, kValueExtension, 1, u"", u"", u" lead"}},
      {"*KORKey", Expected{u"*KORKey", u"*KORKey", kClassMain, 0, kValueExtension, 0}},
      {"*KORRange Copies: (1;999;1;1;0): \"code\"",
       Expected{u"*KORRange", u"*KORRange", kClassMain, 6, kValueCompound, 2, u"Copies", u"", u"(1;999;1;1;0):code"}},
      {"*Range Copies: (1;999;1;1;0) no colon",
       Expected{u"*Range", u"*Range", kClassMain, 0, kValueNone, 1, u"Copies", u"", u"(1;999;1;1;0) no colon"}},
      {"*Range Copies: 1: plain", Expected{u"*Range", u"*Range", kClassMain, 0, kValueString, 1, u"Copies", u"",
                                           u"plain"}},
      // "*%" lines: prefix rows, other non-comment lines (kind 7), comments.
      {"*%PS_DefaultDuplex: None", Expected{u"*DefaultDuplex", u"*Duplex", kClassDefault, 4, kValueString, 1, u"",
                                             u"", u"None"}},
      {"*%DM_Duplex None: \"x\"", Expected{u"*Duplex", u"*Duplex", kClassMain, 4, kValueInvocation, 1, u"None", u"",
                                          u"x"}},
      {"*%KORUI_DefaultStaple: Off", Expected{u"*DefaultStaple", u"*Staple", kClassDefault, 6, kValueString, 1, u"",
                                               u"", u"Off"}},
      {"*%KORNONUI_Mode On: \"1\"", Expected{u"*Mode", u"*Mode", kClassMain, 7, kValueInvocation, 1, u"On", u"",
                                            u"1"}},
      {"*%Range Copies: (1;9;1;1;0): \"c\"",
       Expected{u"*Range", u"*Range", kClassMain, 0, kValueCompound, 2, u"Copies", u"", u"(1;9;1;1;0):c"}},
      {"*%Duplex: x", Expected{u"*Duplex", u"*Duplex", kClassMain, 7, kValueString, 1, u"", u"", u"x"}},
      {"*%", std::nullopt},
      {"*% Duplex: x", std::nullopt},
      {"*%\tcomment", std::nullopt},
      {"*", std::nullopt},
      {"", std::nullopt},
      {" *Foo: x", std::nullopt},
      {"Foo: x", std::nullopt},
  };
  // Rows without an Expected must still read successfully and leave the optional empty. That
  // covers "*%" followed by a blank, a tab or nothing, a lone star, an empty text, and lines whose
  // first character is not a star.
  for (const Case& c : cases) ExpectStatement(c);
}

// Line breaks inside the quotes are dropped from the value but counted: "abc\r\ndef" becomes
// "abcdef" with 2 lines, and the "*Next" line is not included. Blanks after the closing quote are
// allowed.
TEST(ReadStatement, QuotedValueOverLines) {
  CPPDSettings document(nullptr);
  std::optional<PPDStatement> s;
  ASSERT_TRUE(ReadFirst(document, "*JCLBegin: \"abc\r\ndef\"  \n*Next: x\n", s));
  ASSERT_TRUE(s);
  EXPECT_EQ(s->strValue, u"abcdef");
  EXPECT_EQ(s->nLineCount, 2);
  EXPECT_EQ(s->nValueType, kValueQuoted);

  // Three breaks between the quotes leave an empty value and a count of 4. The type changes to
  // kValueInvocation because this statement has the option "Opt".
  ASSERT_TRUE(ReadFirst(document, "*Foo Opt: \"\n\n\n\"\n", s));
  ASSERT_TRUE(s);
  EXPECT_EQ(s->strValue, u"");
  EXPECT_EQ(s->nLineCount, 4);
  EXPECT_EQ(s->nValueType, kValueInvocation);
}

// The comment takes 10 characters and its CR LF 2 more, so "*A" begins at 12. Its two lines take
// 10 with their newlines, which puts "*B" at 22.
TEST(ReadStatement, OffsetIsWhereTheStatementBegins) {
  std::string text = "*% comment\r\n*A: \"1\n2\"\n*B: x";
  CPPDSettings document(nullptr);
  CMemIO stream(text.data(), static_cast<std::uint32_t>(text.size()));
  std::optional<PPDStatement> s;
  // A comment line uses up one whole call, which succeeds without yielding a statement.
  ASSERT_TRUE(ReadStatement(document, stream, s));
  EXPECT_FALSE(s);
  ASSERT_TRUE(ReadStatement(document, stream, s));
  ASSERT_TRUE(s);
  EXPECT_EQ(s->nOffset, 12);
  ASSERT_TRUE(ReadStatement(document, stream, s));
  ASSERT_TRUE(s);
  EXPECT_EQ(s->strKeyword, u"*B");
  EXPECT_EQ(s->nOffset, 22);
  ASSERT_TRUE(ReadStatement(document, stream, s));
  EXPECT_FALSE(s);
  // The return value and the empty optional look the same here as after a comment, so only the
  // stream's status tells a caller that the text has ended.
  EXPECT_EQ(stream.GetStatus(), kStatusNoMoreData);
}

// After the closing quote only blanks or a "/" translation may follow, whether the value closes on
// its first line or a later one. A value that is still open when the text ends is malformed too.
TEST(ReadStatement, MalformedStatements) {
  const char* cases[] = {
      "*Font Courier: \"(002.004S)\" Standard ROM",
      "*Foo: \"a\"b",
      "*Foo: \"a\r\nb\" c",
      "*Foo: \"never closed\nstill open",
  };
  for (const char* text : cases) {
    CPPDSettings document(nullptr);
    std::optional<PPDStatement> s;
    EXPECT_FALSE(ReadFirst(document, text, s)) << text;
    EXPECT_FALSE(s) << text;
  }
}

TEST(ReadStatement, QuotedValueWithOverLongLineFails) {
  // The text is well formed apart from its length. The first line is short, so the failure arises
  // while the value is being continued on the second line of 301 characters.
  std::string text = "*Foo: \"a\n" + std::string(300, 'x') + "\"\n";
  CPPDSettings document(nullptr);
  CMemIO stream(text.data(), static_cast<std::uint32_t>(text.size()));
  std::optional<PPDStatement> s;
  EXPECT_FALSE(ReadStatement(document, stream, s));
  EXPECT_EQ(stream.GetStatus(), kStatusLineTooLong);
}

// Only text between "<" and ">" is decoded as hex; the rest is copied as it stands, up to a
// decoded NUL.
TEST(DecodeTranslation, HexRuns) {
  struct {
    std::u16string text;
    // Decides how the bytes of a run become UTF-16: E9 is one character in 1252, while in 932 the
    // four bytes 93 FA 96 7B give two.
    std::uint16_t code_page;
    std::u16string decoded;
  } cases[] = {
      {u"<48 65 6C 6C 6F>", 1252, u"Hello"},
      {u"a<4>b", 1252, u"ab"},          // odd nibble dropped
      {u"<4142", 1252, u"AB"},          // run ends with the text
      {u"<E9>t<E9>", 1252, u"\u00E9t\u00E9"},
      {u"<93FA967B>", 932, u"\u65E5\u672C"},
      {u"x<41zz42>y", 1252, u"xABy"},  // other characters ignored
      {u"ab<00>cd", 1252, u"ab"},      // a NUL ends the text
      {u"plain", 1252, u"plain"},
      {u"<>", 1252, u""},
  };
  // Narrow is needed for the message because std::ostream cannot print a std::u16string.
  for (const auto& c : cases) EXPECT_EQ(DecodeTranslation(c.text, c.code_page), c.decoded) << bidi::test::Narrow(c.text);
}

}  // namespace
}  // namespace PPDParser
