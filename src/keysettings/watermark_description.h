// The watermark description: the text of the "*VX_WatermarkStr" key, fourteen
// comma-separated fields giving position, colour, angle, font size, font and
// the watermark text.
#ifndef BIDI_KEYSETTINGS_WATERMARK_DESCRIPTION_H
#define BIDI_KEYSETTINGS_WATERMARK_DESCRIPTION_H

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

/// A parsed description.
struct WatermarkDescription {
  int32_t x_offset = 0;
  int32_t y_offset = 0;
  uint8_t red = 0;  ///< each colour value truncated to 8 bits
  uint8_t green = 0;
  uint8_t blue = 0;
  int32_t angle = 0;  ///< degrees, 0 to 359 for angles of one turn or less
  int32_t font_size = 0;
  std::u16string font;
  std::u16string hex_text;  ///< the text's bytes as upper-case hexadecimal
};

/// Parses "X,Y,R,G,B,-,-,-,ANGLE,-,-,SIZE,FONT,TEXT". Fields 1 to 13 end at
/// the next comma, and empty ones are skipped (adjacent commas are one
/// separator); the text runs from there to the first CR or the end, commas
/// included. Numbers are read as leading decimal integers (saturated, no
/// digits reading as 0); the angle field is in tenths of a degree. The text
/// is taken in the thread's ANSI code page (UTF-8 when it holds U+FEFF).
/// \return nullopt when a field is missing or the text cannot be converted
std::optional<WatermarkDescription> ParseWatermarkDescription(std::u16string_view text);

#endif  // BIDI_KEYSETTINGS_WATERMARK_DESCRIPTION_H
