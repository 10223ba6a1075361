// The custom print size's page-property block.
#include "keysettings/key_cust_print_sz.h"

#include <gtest/gtest.h>

#include "note_test_context.h"

namespace {

using bidi::test::NoteTestContext;

// The class fills a fixed page-property block with its own text. The note's invocation, "ignored
// <*CustomPrintSize>", does not appear in the output, and "595 842" lands both in the feature
// comment and in the bracketed array.
TEST(CKeyCustPrintSz, FeatureCodeSetsThePrintSizeFromTheText) {
  NoteTestContext t;
  const CKeyNoteSetting note = t.Note(u"*CustomPrintSize", u"ignored <*CustomPrintSize>", nullptr, u"595 842");
  const CKeyCustPrintSz size(note.GetKeySlot(), note.GetNoteText(), note.GetState());
  const std::string expected =
      "%%BeginFeature: *CustomPrintSize 595 842\r\n"
      "   userdict /XJXKORsetpageproperties known\r\n"
      "    {<< /XJXsetPrintSize [ 595 842 0 0 1 ] >> XJXKORsetpageproperties} if\r\n"
      "%%EndFeature\r\n";
  EXPECT_EQ(t.FeatureA(size), expected);
  EXPECT_EQ(t.FeatureW(size), std::u16string(expected.begin(), expected.end()));
  // The size passed equals the text length and so leaves no room for the closing NUL. The call
  // must return 0 before it writes anything, because small holds only ten units.
  char16_t small[10] = {u'#'};
  EXPECT_EQ(size.GetFeatureCodeW(&t.context, small, static_cast<uint32_t>(expected.size())), 0u);
  EXPECT_EQ(small[0], u'#');
}

TEST(CKeyCustPrintSz, TheTextFalseHasNoCode) {
  NoteTestContext t;
  const CKeyCustPrintSz off(t.Slot(u"*CustomPrintSize"), u"False", NoteState{});
  EXPECT_EQ(off.GetFeatureCodeW(&t.context, nullptr, 0), 0u);
  EXPECT_EQ(off.GetFeatureCodeA(&t.context, nullptr, 0), 0u);
  // The word is matched by case: "False" switches the code off, while "false" is treated as
  // ordinary size text and still produces a block.
  const CKeyCustPrintSz lower(t.Slot(u"*CustomPrintSize"), u"false", NoteState{});
  EXPECT_NE(lower.GetFeatureCodeA(&t.context, nullptr, 0), 0u);
  EXPECT_EQ(lower.GetFeatureCodeA(nullptr, nullptr, 0), 0u);
}

TEST(CKeyCustPrintSz, HeaderCodeIsTheNotes) {
  NoteTestContext t;
  t.SetAttributes(u"*CustomPrintSize", u"Member");
  const CKeyCustPrintSz size(t.Slot(u"*CustomPrintSize"), u"1 2", NoteState{});
  // Header code is not overridden, so the Member attribute leads to the same line as for a plain
  // note.
  EXPECT_EQ(t.HeaderA(size), "%%DeptPassword: 1 2");
  // Note comparison takes the class into account, so this holds only if Clone returns a custom
  // print size again.
  EXPECT_TRUE(size.Equals(size.Clone().get()));
}

}  // namespace
