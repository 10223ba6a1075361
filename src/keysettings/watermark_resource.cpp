// The watermark resource templates and their filling. The templates are the
// PostScript the printers have always received; keep every line as it is.
#include "keysettings/watermark_resource.h"

#include <algorithm>
#include <iterator>
#include <string_view>

#include "foundation/format.h"

// The placement every template shares: at the controller's page origin when
// it knows the page, else centred on the clipping path.
static constexpr const char16_t* kPlacement[] = {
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
};

// These lines are format strings, so "%%%%" comes out as "%%". The conversions take font, text,
// size, font, three colours, angle and the two offsets, in the order FormatWatermarkResource
// passes them for A and B.
static constexpr const char16_t* kTemplateAHead[] = {
    u"%%%%KOR Begin Watermark resource",
    u" userdict /KORWaterMark { /%s findfont  dup length dict begin  {1 index /FID ne {def} {pop pop} ifelse} forall end",
    u" 20 dict begin",
    u" /Watermark <%s> def  /FontSize %d def  /Font /%s def",
    u" /WaterMarkColor {%1.2f %1.2f %1.2f setrgbcolor} bind def",
    u" /landscapeDoc KOR_LandscapeDoc def",
    u"/invLandscapeDoc false def",
    u" /Angle %.1f def",
    u"landscapeDoc { /Angle Angle 90 add def } if",
    u"invLandscapeDoc { /Angle Angle -90 add def } if",
    u"/XOffset %d def  /YOffset %d def  gsave initmatrix",
};

// The opening block is the body of the test that the placement lines leave open with "ZendaRIP
// not", so nothing may come between them. The text is then centred by moving left half its width
// and down a third of the font size, 20 units for size 60. "bind put" stores the procedure under
// the name that kWatermarkPageCode fetches.
static constexpr const char16_t* kTemplateATail[] = {
    u"{ clippath pathbbox /MaxY exch def /MaxX exch def /MinY exch def /MinX exch def",
    u" MaxX 2 div MinX 2 div add XOffset add  MaxY 2 div MinY 2 div add YOffset add translate } if",
    u" Angle rotate  Font findfont FontSize scalefont setfont WaterMarkColor",
    u" Watermark stringwidth pop 2 div neg FontSize 3 div neg moveto Watermark show",
    u" grestore  end  } bind put",
    u" %%%%KOR End Watermark resource",
};

// Must keep the conversions of Template A in the same order, since both are filled by one call.
static constexpr const char16_t* kTemplateBHead[] = {
    u"%%%%KOR Begin Watermark resource",
    u"userdict /KORWaterMark",
    u"{",
    u"/%s findfont  dup",
    u"length dict begin  {1 index /FID ne {def} {pop pop} ifelse} forall end",
    u"20 dict begin",
    u"/Watermark <%s> def",
    u"/FontSize %d def",
    u"/Font /%s def",
    u"/WaterMarkColor {%1.2f %1.2f %1.2f setrgbcolor} bind def",
    u" /landscapeDoc KOR_LandscapeDoc def",
    u"/invLandscapeDoc false def",
    u" /Angle %.1f def",
    u"landscapeDoc { /Angle Angle 90 add def } if",
    u"invLandscapeDoc { /Angle Angle -90 add def } if",
    u"/XOffset %d def",
    u"/YOffset %d def",
    u"gsave",
    u"initmatrix",
};

// Unlike the other tails, this one halves both parts of the string width, which suits fonts that
// advance downwards: a width of (0, -120) starts the text 60 units above the centre.
static constexpr const char16_t* kTemplateBTail[] = {
    u"{ clippath pathbbox",
    u"/MaxY exch def /MaxX exch def /MinY exch def /MinX exch def",
    u"MaxX 2 div MinX 2 div add XOffset add",
    u"MaxY 2 div MinY 2 div add YOffset add translate } if",
    u"Angle rotate",
    u"Font findfont FontSize scalefont setfont",
    u"WaterMarkColor",
    u"Watermark stringwidth 2 div neg exch 2 div neg",
    u"exch moveto",
    u"Watermark show",
    u"grestore",
    u"end",
    u"}",
    u"bind put",
    u"%%%%KOR End Watermark resource",
};

// Takes the font name five times before text and size, so it needs an argument list of its own. A
// font that already has an encoding other than StandardEncoding is used directly. Otherwise a
// re-encoded copy is defined, "Helvetica-ISOLatin1" for "Helvetica", with the Euro sign at code
// 128. The encoding array is copied first because one of its entries is changed.
static constexpr const char16_t* kTemplateDHead[] = {
    u"%%%%KOR Begin Watermark resource",
    u" userdict /KORWaterMark { 20 dict begin",
    u"/%s findfont /Encoding get StandardEncoding ne",
    u"{ /Font /%s def }",
    u"{currentglobal true setglobal ISOLatin1Encoding dup length array copy /ISOLatin1EncodingCopy exch def setglobal ISOLatin1EncodingCopy 128 /Euro put",
    u"/%s findfont  dup length dict begin  {1 index /FID ne {def} {pop pop} ifelse} forall",
    u"/Encoding ISOLatin1EncodingCopy def currentdict end /%s-ISOLatin1 exch definefont pop   /Font /%s-ISOLatin1 def} ifelse",
    u"/Watermark <%s> def  /FontSize %d def ",
    u"/WaterMarkColor {%1.2f %1.2f %1.2f setrgbcolor} bind def",
    u" /landscapeDoc KOR_LandscapeDoc def",
    u"/invLandscapeDoc false def",
    u"/Angle %.1f def  ",
    u"landscapeDoc { /Angle Angle 90 add def } if",
    u"invLandscapeDoc { /Angle Angle -90 add def } if",
    u"/XOffset %d def  ",
    u"/YOffset %d def  ",
    u"gsave initmatrix",
};

// Serves Templates C and D, so an edit here changes both. It contains no conversions; the
// arguments are used up by the head.
static constexpr const char16_t* kTemplateDTail[] = {
    u"{ clippath pathbbox /MaxY exch def /MaxX exch def /MinY exch def /MinX exch def",
    u"MaxX 2 div MinX 2 div add XOffset add  MaxY 2 div MinY 2 div add YOffset add translate } if",
    u"Angle rotate  Font findfont FontSize scalefont setfont WaterMarkColor",
    u"Watermark stringwidth pop 2 div neg FontSize 3 div neg moveto Watermark show",
    u"grestore  end  } bind put",
    u"%%%%KOR End Watermark resource",
};
// Template C is Template D printing colours and angle with "%f" (lines 9
// and 12).
static constexpr size_t kColourLine = 8;
// Both indexes count from 0 into kTemplateDHead; inserting or removing a line before them there
// means adjusting them too.
static constexpr size_t kAngleLine = 11;
// Has the same number and kind of conversions as the line it replaces, so C and D can share one
// argument list.
static constexpr const char16_t* kColourLineC = u"/WaterMarkColor {%f %f %f setrgbcolor} bind def";
static constexpr const char16_t* kAngleLineC = u"/Angle %f def  ";

// Primary languages whose number formats write a decimal comma.
static constexpr uint32_t kDecimalCommaLanguages[] = {0x06, 0x07, 0x0A, 0x0B, 0x0C, 0x10,
                                                      0x13, 0x14, 0x16, 0x19, 0x1D};
static constexpr uint32_t kJapanese = 0x11;
static constexpr uint32_t kChinese = 0x04;
// A full Windows language id keeps its primary language in the low ten bits: 0x0411 becomes 0x11,
// Japanese.
static constexpr uint32_t kPrimaryLanguageMask = 0x3FF;

// Goes by the name's ending alone; the length test protects the access to the last but one
// character.
static bool IsVerticalFont(std::u16string_view font) {
  return font.size() >= 2 && font[font.size() - 2] == u'-' && (font.back() == u'V' || font.back() == u'v');
}

// True when the first pair naming \p font maps it to itself.
static bool MapsToItself(std::u16string_view font, std::span<const WatermarkFontPair> pairs) {
  // The search ends at the first pair with this font name, so a later pair for the same font has
  // no effect.
  const auto pair = std::find_if(pairs.begin(), pairs.end(), [&](const WatermarkFontPair& candidate) {
    return candidate.font != nullptr && font == candidate.font;
  });
  return pair != pairs.end() && pair->substitute != nullptr && font == pair->substitute;
}

// The first test comes before the language code "en", so a font that maps to itself gets A or B
// even then. Codes are compared exactly: "en-US" ends at C. A null code is treated as empty and
// matches neither.
WatermarkTemplate ChooseWatermarkTemplate(std::u16string_view font, const WatermarkLayout& layout) {
  const uint32_t primary = layout.primary_language & kPrimaryLanguageMask;
  const std::u16string_view code = layout.language_code != nullptr ? layout.language_code : u"";
  if (MapsToItself(font, layout.font_pairs) || primary == kJapanese || primary == kChinese || code == u"ja") {
    return IsVerticalFont(font) ? WatermarkTemplate::kB : WatermarkTemplate::kA;
  }
  return code == u"en" ? WatermarkTemplate::kD : WatermarkTemplate::kC;
}

// Head, the shared placement and tail, each line ended by CR LF.
static std::u16string JoinLines(std::span<const char16_t* const> head, std::span<const char16_t* const> tail) {
  std::u16string text;
  // The order matters to the PostScript: the placement ends by leaving a boolean on the stack,
  // which the first "if" of the tail consumes.
  for (const auto part : {head, std::span<const char16_t* const>(kPlacement), tail}) {
    for (const char16_t* line : part) text.append(line).append(u"\r\n");
  }
  return text;
}

std::u16string WatermarkTemplateText(WatermarkTemplate which) {
  switch (which) {
    case WatermarkTemplate::kA:
      return JoinLines(kTemplateAHead, kTemplateATail);
    case WatermarkTemplate::kB:
      return JoinLines(kTemplateBHead, kTemplateBTail);
    case WatermarkTemplate::kC: {
      // Template C is patched in a local array of pointers, which leaves the table of D unchanged;
      // JoinLines copies the characters before the array goes away.
      const char16_t* head[std::size(kTemplateDHead)];
      std::copy(std::begin(kTemplateDHead), std::end(kTemplateDHead), head);
      head[kColourLine] = kColourLineC;
      head[kAngleLine] = kAngleLineC;
      return JoinLines(head, kTemplateDTail);
    }
    case WatermarkTemplate::kD:
      return JoinLines(kTemplateDHead, kTemplateDTail);
  }
  // Reached only with a value outside the enumeration.
  return std::u16string();
}

// Maps 0 to 0.0 and 255 to 1.0, the range setrgbcolor expects; 128 gives about 0.502.
static float ColourFraction(uint8_t component) { return static_cast<float>(component) / 255.0f; }

std::optional<std::u16string> FormatWatermarkResource(const WatermarkDescription& description,
                                                      const WatermarkLayout& layout) {
  const WatermarkTemplate which = ChooseWatermarkTemplate(description.font, layout);
  const std::u16string format = WatermarkTemplateText(which);
  const char16_t* font = description.font.c_str();
  const char16_t* hex = description.hex_text.c_str();
  const double red = ColourFraction(description.red);
  const double green = ColourFraction(description.green);
  const double blue = ColourFraction(description.blue);
  // Widened from an integer because the templates print the angle with a floating-point
  // conversion, which reads a double.
  const double angle = description.angle;
  // Negated in 64 bits: the offsets come from outside and may be INT32_MIN.
  const int x = layout.rotate ? static_cast<int32_t>(-int64_t{description.y_offset}) : description.x_offset;
  // With the line above this is a quarter turn: offsets (10, 20) become (-20, 10).
  const int y = layout.rotate ? description.x_offset : description.y_offset;
  const int size = description.font_size;
  // The list has to match the chosen template in number, order and type, as the formatter takes
  // its arguments by position. Changing a conversion in a head means changing the call for its
  // pair of templates.
  const std::unique_ptr<char16_t[]> resource =
      which == WatermarkTemplate::kA || which == WatermarkTemplate::kB
          ? FormatNew(format.c_str(), font, hex, size, font, red, green, blue, angle, x, y)
          : FormatNew(format.c_str(), font, font, font, font, font, hex, size, red, green, blue, angle, x, y);
  if (resource == nullptr) return std::nullopt;
  std::u16string text(resource.get());
  const uint32_t primary = layout.primary_language & kPrimaryLanguageMask;
  if (std::find(std::begin(kDecimalCommaLanguages), std::end(kDecimalCommaLanguages), primary) !=
      std::end(kDecimalCommaLanguages)) {
    // PostScript needs a decimal point, so "0,50" becomes "0.50". The replacement covers the whole
    // text, which works because neither the templates nor the hexadecimal text contain a comma and
    // a parsed font name ends before one.
    std::replace(text.begin(), text.end(), u',', u'.');
  }
  return text;
}
