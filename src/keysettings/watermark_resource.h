// The watermark resource: PostScript code that defines the procedure
// KORWaterMark in userdict, which draws the watermark on the current page.
// Four templates cover fonts with and without Latin-1 re-encoding and
// vertical fonts.
#ifndef BIDI_KEYSETTINGS_WATERMARK_RESOURCE_H
#define BIDI_KEYSETTINGS_WATERMARK_RESOURCE_H

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "keysettings/watermark_description.h"

/// A font the driver substitutes for another; a font mapped to itself needs
/// no re-encoding.
struct WatermarkFontPair {
  const char16_t* font = nullptr;
  const char16_t* substitute = nullptr;
};

/// The four resource templates.
enum class WatermarkTemplate {
  kA,  ///< font as it is
  kB,  ///< font as it is, vertical ("-V") font, text centred both ways
  kC,  ///< re-encoded to ISO Latin-1 with the euro sign
  kD,  ///< as C with two decimals for colours and angle (English documents)
};

/// What the document tells about the watermark beyond its description.
struct WatermarkLayout {
  bool rotate = false;                   ///< offsets become (-Y, X)
  uint32_t primary_language = 0;         ///< Windows primary language id, low 10 bits used
  const char16_t* language_code = nullptr;  ///< the PPD's language code ("en", "ja", ...), may be null
  std::span<const WatermarkFontPair> font_pairs;
};

/// The template for \p font: a plain one (B for a font name ending in "-V",
/// ignoring ASCII case, else A) when the first pair naming the font maps it
/// to itself, for Japanese or Chinese, or for the language code "ja";
/// otherwise D for the language code "en" and C for the rest.
WatermarkTemplate ChooseWatermarkTemplate(std::u16string_view font, const WatermarkLayout& layout);

/// The template's printf format, each line ended by CR LF.
std::u16string WatermarkTemplateText(WatermarkTemplate which);

/// The resource for \p description: the chosen template filled with the
/// font, the hexadecimal text, the font size, the colour as fractions of 255,
/// the angle and the offsets. For languages that write decimals with a comma
/// (Danish, German, Spanish, Finnish, French, Italian, Dutch, Norwegian,
/// Portuguese, Russian, Swedish) every comma of the result becomes a period.
/// \return nullopt when formatting fails
std::optional<std::u16string> FormatWatermarkResource(const WatermarkDescription& description,
                                                      const WatermarkLayout& layout);

#endif  // BIDI_KEYSETTINGS_WATERMARK_RESOURCE_H
