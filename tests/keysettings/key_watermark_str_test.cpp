// The watermark setting: description parsing, template choice, the resource
// text and the page code.
#include "keysettings/key_watermark_str.h"

#include <gtest/gtest.h>

#include <vector>

#include "note_test_context.h"

namespace {

// Fields count from 0: offsets 100 and 200, colour 255,0,0, angle at 8 in tenths of a degree (450
// is 45.0), size at 11, font at 12 and text from 13 on. The x fields are fillers that leave no
// trace in the expected resource.
constexpr const char16_t* kDraft = u"100,200,255,0,0,x,x,x,450,x,x,48,Helvetica,DRAFT";

std::vector<std::u16string> Lines(const std::u16string& text) {
  std::vector<std::u16string> lines;
  size_t at = 0;
  // Each step skips the two units of CR LF, so at the end "at" stands just past the last line
  // break. It equals the text's size only if nothing follows that break.
  for (size_t end; (end = text.find(u"\r\n", at)) != std::u16string::npos; at = end + 2) {
    lines.push_back(text.substr(at, end - at));
  }
  EXPECT_EQ(at, text.size()) << "the last line must end in CR LF";
  return lines;
}

CKeyWatermarkStr Watermark(const char16_t* description) {
  // Slot 7 is arbitrary. The description is the note's text, both templates are absent, and the
  // maximum of 255 leaves room for the descriptions used here.
  return CKeyWatermarkStr(7, description, NoteState{-1, -1, -1, 255});
}

std::u16string Resource(const CKeyWatermarkStr& watermark) {
  // A size query with no buffer comes first; 0 means that there is no prepared resource. The size
  // counts the terminator, which is popped so that Lines sees only the text. No context is needed,
  // since the resource is complete once Prepare has run.
  const uint32_t size = watermark.GetFeatureCodeW(nullptr, nullptr, 0);
  if (size == 0) return u"";
  std::u16string text(size, u'#');
  EXPECT_EQ(watermark.GetFeatureCodeW(nullptr, text.data(), size), size);
  text.pop_back();
  return text;
}

std::u16string Prepared(const char16_t* description, int32_t rotate, uint32_t language, const char16_t* code,
                        std::span<const WatermarkFontPair> pairs = {}) {
  CKeyWatermarkStr watermark = Watermark(description);
  // The fourth argument, 0, asks for the watermark on every page. It does not show in the
  // resource, only in the page code.
  EXPECT_TRUE(watermark.Prepare(rotate, language, code, 0, pairs.data(), static_cast<uint32_t>(pairs.size())));
  return Resource(watermark);
}

TEST(CKeyWatermarkStr, EnglishDescriptionGivesTemplateDLineForLine) {
  // Adjacent literals join into one line, so the table has 34 entries. The text is written as
  // hexadecimal bytes: DRAFT is 44 52 41 46 54.
  const std::u16string expected[] = {
      u"%%KOR Begin Watermark resource",
      u" userdict /KORWaterMark { 20 dict begin",
      u"/Helvetica findfont /Encoding get StandardEncoding ne",
      u"{ /Font /Helvetica def }",
      u"{currentglobal true setglobal ISOLatin1Encoding dup length array copy /ISOLatin1EncodingCopy exch def "
      u"setglobal ISOLatin1EncodingCopy 128 /Euro put",
      u"/Helvetica findfont  dup length dict begin  {1 index /FID ne {def} {pop pop} ifelse} forall",
      u"/Encoding ISOLatin1EncodingCopy def currentdict end /Helvetica-ISOLatin1 exch definefont pop   "
      u"/Font /Helvetica-ISOLatin1 def} ifelse",
      u"/Watermark <4452414654> def  /FontSize 48 def ",
      u"/WaterMarkColor {1.00 0.00 0.00 setrgbcolor} bind def",
      u" /landscapeDoc KOR_LandscapeDoc def",
      u"/invLandscapeDoc false def",
      u"/Angle 45.0 def  ",
      u"landscapeDoc { /Angle Angle 90 add def } if",
      u"invLandscapeDoc { /Angle Angle -90 add def } if",
      u"/XOffset 100 def  ",
      u"/YOffset 200 def  ",
      u"gsave initmatrix",
      u"/ZendaRIP false def",
      u"userdict /ZendaXJdict known",
      u"{",
      u"ZendaXJdict /GetPgNum known ZendaXJdict /ZendaBeginPage known and",
      u"{",
      u"ZendaXJdict /GetPgNum get exec ZendaXJdict /ZendaBeginPage get exec",
      u"/ZendaRIP true def",
      u"userdict /origSizeW get 2 div XOffset add userdict /origSizeH get 2 div YOffset add translate",
      u"} if",
      u"} if",
      u"ZendaRIP not",
      u"{ clippath pathbbox /MaxY exch def /MaxX exch def /MinY exch def /MinX exch def",
      u"MaxX 2 div MinX 2 div add XOffset add  MaxY 2 div MinY 2 div add YOffset add translate } if",
      u"Angle rotate  Font findfont FontSize scalefont setfont WaterMarkColor",
      u"Watermark stringwidth pop 2 div neg FontSize 3 div neg moveto Watermark show",
      u"grestore  end  } bind put",
      u"%%KOR End Watermark resource",
  };
  const std::vector<std::u16string> lines = Lines(Prepared(kDraft, 0, 0x09, u"en"));
  // Stopping on a wrong count keeps the loop from reading past the end of the shorter list.
  ASSERT_EQ(lines.size(), std::size(expected));
  for (size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i], expected[i]) << "line " << i + 1;
}

TEST(CKeyWatermarkStr, OtherLanguagesGetTemplateCWithFullPrecision) {
  // Language number and description match the English test, so the code "tr" alone moves the
  // choice from template D to C. C prints six decimals where D prints two for colours and one for
  // the angle.
  const std::vector<std::u16string> lines = Lines(Prepared(kDraft, 0, 0x09, u"tr"));
  ASSERT_EQ(lines.size(), 34u);
  EXPECT_EQ(lines[8], u"/WaterMarkColor {1.000000 0.000000 0.000000 setrgbcolor} bind def");
  EXPECT_EQ(lines[11], u"/Angle 45.000000 def  ");
}

TEST(CKeyWatermarkStr, RotateSwapsTheOffsets) {
  const std::vector<std::u16string> lines = Lines(Prepared(kDraft, 1, 0x09, u"en"));
  ASSERT_EQ(lines.size(), 34u);
  // With rotation, x takes the negated y offset and y takes the old x: (100, 200) becomes (-200,
  // 100).
  EXPECT_EQ(lines[14], u"/XOffset -200 def  ");
  EXPECT_EQ(lines[15], u"/YOffset 100 def  ");
}

TEST(CKeyWatermarkStr, PlainTemplatesForJapaneseChineseAndSelfMappedFonts) {
  const WatermarkFontPair self[] = {{u"Other", u"Else"}, {u"Helvetica", u"Helvetica"}};
  // The first pair naming the font decides. Helvetica maps to Arial before it maps to itself, so
  // this list does not select the plain template, while the list above does.
  const WatermarkFontPair substituted[] = {{u"Helvetica", u"Arial"}, {u"Helvetica", u"Helvetica"}};
  // This differs from kDraft only in the font name. For Japanese it leads to template B, where
  // kDraft gets A.
  const char16_t* vertical = u"100,200,255,0,0,x,x,x,450,x,x,48,Ryumin-Light-v,DRAFT";
  const struct {
    const char16_t* description;
    uint32_t language;
    const char16_t* code;
    std::span<const WatermarkFontPair> pairs;
    size_t line_count;  // A 28, B 45, C and D 34
    const char16_t* first_font_line;
  } cases[] = {
      {vertical, 0x09, u"ja", {}, 45, u"/Ryumin-Light-v findfont  dup"},
      {vertical, 0x11, u"en", {}, 45, u"/Ryumin-Light-v findfont  dup"},
      {kDraft, 0x0411, u"fr", {}, 28, nullptr},
      {kDraft, 0x0804, u"zh_CN", {}, 28, nullptr},
      {kDraft, 0x09, u"en", self, 28, nullptr},
      {kDraft, 0x09, u"en", substituted, 34, nullptr},
      {kDraft, 0x09, u"JA", {}, 34, nullptr},
      {kDraft, 0x09, nullptr, {}, 34, nullptr},
  };
  for (const auto& c : cases) {
    const std::vector<std::u16string> lines = Lines(Prepared(c.description, 0, c.language, c.code, c.pairs));
    ASSERT_EQ(lines.size(), c.line_count) << c.language;
    // A null entry leaves the line unchecked, because index 3 holds a findfont line only in
    // template B.
    if (c.first_font_line != nullptr) {
      EXPECT_EQ(lines[3], c.first_font_line);
    }
  }
  // Template A packs several definitions into one line, so its indexes do not match those of the D
  // test. The numbers are formatted as in D.
  const std::vector<std::u16string> a = Lines(Prepared(kDraft, 0, 0x11, u"ja"));
  ASSERT_EQ(a.size(), 28u);
  EXPECT_EQ(a[3], u" /Watermark <4452414654> def  /FontSize 48 def  /Font /Helvetica def");
  EXPECT_EQ(a[4], u" /WaterMarkColor {1.00 0.00 0.00 setrgbcolor} bind def");
  EXPECT_EQ(a[7], u" /Angle 45.0 def");
  EXPECT_EQ(a[10], u"/XOffset 100 def  /YOffset 200 def  gsave initmatrix");
  EXPECT_EQ(a[27], u" %%KOR End Watermark resource");
}

TEST(CKeyWatermarkStr, DecimalCommaLanguagesGetPeriodsForEveryComma) {
  // The description mixes several conversions: 128/255 is 0.501961, 64/255 is 0.250980, and -900
  // tenths is -90 degrees, written as 270. The resource must contain no comma at all, since
  // PostScript numbers need a period.
  const std::u16string german = Prepared(u"1,2,128,64,0,x,x,x,-900,x,x,12,Times,Ent,wurf", 0, 0x0407, u"de");
  EXPECT_EQ(german.find(u','), std::u16string::npos);
  EXPECT_NE(german.find(u"/WaterMarkColor {0.501961 0.250980 0.000000 setrgbcolor} bind def"), std::u16string::npos);
  EXPECT_NE(german.find(u"/Angle 270.000000 def"), std::u16string::npos);
  // The text keeps its comma: it is in the hexadecimal string.
  EXPECT_NE(german.find(u"<456E742C77757266>"), std::u16string::npos);
  // The comma in the text survives as byte 2C because it is already hexadecimal when commas are
  // replaced.
  const std::u16string turkish = Prepared(u"1,2,3,4,5,x,x,x,0,x,x,12,Times,a,b", 0, 0x1F, u"tr");
  EXPECT_NE(turkish.find(u"<612C62>"), std::u16string::npos);
}

TEST(CKeyWatermarkStr, DescriptionFieldsAndAngles) {
  const struct {
    const char16_t* description;
    const char16_t* angle_line;  // null: Prepare fails
  } cases[] = {
      {u"0,0,0,0,0,x,x,x,4500,x,x,10,F,T", u"/Angle 90.0 def  "},
      {u"0,0,0,0,0,x,x,x,-900,x,x,10,F,T", u"/Angle 270.0 def  "},
      {u"0,0,0,0,0,x,x,x,7300,x,x,10,F,T", u"/Angle 10.0 def  "},
      {u",,0,,0,0,0,0,x,x,x,0,x,x,10,F,T\rnext line", u"/Angle 0.0 def  "},
      {u"0,0,0,0,0,x,x,x,0,x,x,10,F", nullptr},
      {u"0,0,0,0,0,x,x,x,0,x,x,10,F,", nullptr},
      {u"0,0,0,0,0,x,x,x,0,x,x,10,F,\r\r", nullptr},
      {u"", nullptr},
  };
  for (const auto& c : cases) {
    CKeyWatermarkStr watermark = Watermark(c.description);
    ASSERT_EQ(watermark.Prepare(0, 0x09, u"en", 0, nullptr, 0), c.angle_line != nullptr) << bidi::test::Label(c.description);
    if (c.angle_line == nullptr) {
      // After a failed Prepare the setting yields neither resource nor page code, so no watermark
      // call can appear without its definition.
      EXPECT_EQ(watermark.GetFeatureCodeW(nullptr, nullptr, 0), 0u);
      EXPECT_EQ(watermark.GetPageCodeW(nullptr, nullptr, 0, 1), 0u);
      continue;
    }
    // Index 11 is the angle line of template D, which "en" selects for these descriptions.
    EXPECT_EQ(Lines(Resource(watermark))[11], c.angle_line) << bidi::test::Label(c.description);
  }
}

TEST(CKeyWatermarkStr, TextRunsToTheCarriageReturnCommasIncluded) {
  // One comma ends the font field and the rest is text, including a comma that comes first: ",a,b"
  // is 2C 61 2C 62. The skipping of empty fields therefore stops before the text.
  const std::u16string resource = Prepared(u"0,0,0,0,0,x,x,x,0,x,x,10,F,,a,b\rc", 0, 0x09, u"en");
  EXPECT_NE(resource.find(u"/Watermark <2C612C62> def"), std::u16string::npos);
}

TEST(CKeyWatermarkStr, PreparesOnceAndClonesCarryTheResource) {
  CKeyWatermarkStr watermark = Watermark(kDraft);
  ASSERT_TRUE(watermark.Prepare(0, 0x09, u"en", 0, nullptr, 0));
  const std::u16string first = Resource(watermark);
  // The second call succeeds but ignores its arguments: rotation and Japanese would have changed
  // the resource, and the first-page-only flag would have made the page 2 query below return 0.
  EXPECT_TRUE(watermark.Prepare(1, 0x11, u"ja", 1, nullptr, 0));
  EXPECT_EQ(Resource(watermark), first);
  EXPECT_EQ(watermark.GetPageCodeW(nullptr, nullptr, 0, 2), 34u);
  const std::unique_ptr<CKeySetting> clone = watermark.Clone();
  // The clone is never prepared itself, so its resource must have been copied along with it.
  EXPECT_EQ(Resource(dynamic_cast<CKeyWatermarkStr&>(*clone)), first);
  EXPECT_TRUE(watermark.Equals(clone.get()));
}

TEST(CKeyWatermarkStr, PageCodeOnEveryPageOrTheFirstOnly) {
  CKeyWatermarkStr every = Watermark(kDraft);
  CKeyWatermarkStr first_only = Watermark(kDraft);
  // Before Prepare there is no page code, even for page 1.
  EXPECT_EQ(every.GetPageCodeW(nullptr, nullptr, 0, 1), 0u);
  ASSERT_TRUE(every.Prepare(0, 0, u"en", 0, nullptr, 0));
  ASSERT_TRUE(first_only.Prepare(0, 0, u"en", 1, nullptr, 0));
  char16_t buffer[40] = {u'#'};
  // The line has 33 units and needs a 34th for the terminator. With room for 33 the call returns
  // the size needed and writes nothing.
  EXPECT_EQ(every.GetPageCodeW(nullptr, buffer, 33, 2), 34u);
  EXPECT_EQ(buffer[0], u'#');
  ASSERT_EQ(every.GetPageCodeW(nullptr, buffer, 34, 2), 34u);
  EXPECT_EQ(std::u16string(buffer), u"userdict /KORWaterMark get exec\r\n");
  EXPECT_EQ(first_only.GetPageCodeW(nullptr, buffer, 40, 1), 34u);
  // The last argument is the page number, counted from 1. Prepared with 1, the setting yields code
  // for page 1 and 0 for page 2.
  EXPECT_EQ(first_only.GetPageCodeW(nullptr, buffer, 40, 2), 0u);
}

TEST(CKeyWatermarkStr, NarrowFeatureCodeIsTheResourceInTheAnsiCodePage) {
  CKeyWatermarkStr watermark = Watermark(u"0,0,0,0,0,x,x,x,0,x,x,10,Caf\u00E9,T");
  ASSERT_TRUE(watermark.Prepare(0, 0x09, u"en", 0, nullptr, 0));
  const std::u16string wide = Resource(watermark);
  const uint32_t size = watermark.GetFeatureCodeA(nullptr, nullptr, 0);
  // Every character, the accented one included, becomes one byte here, so the narrow size is the
  // wide length plus the terminator. The context is null and supplies no code page; the check
  // below expects byte E9, as in Windows-1252.
  ASSERT_EQ(size, wide.size() + 1);
  std::string narrow(size, '#');
  ASSERT_EQ(watermark.GetFeatureCodeA(nullptr, narrow.data(), size), size);
  EXPECT_NE(narrow.find("/Caf\xE9 findfont"), std::string::npos);
  // A buffer one byte short gives 0 here, unlike the page code, which returns the size it needs.
  EXPECT_EQ(watermark.GetFeatureCodeA(nullptr, narrow.data(), size - 1), 0u);
}

}  // namespace
