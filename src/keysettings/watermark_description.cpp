// Splitting and reading a watermark description.
#include "keysettings/watermark_description.h"

#include <array>

#include "foundation/hex.h"
#include "foundation/str_util.h"
#include "keysettings/code_text.h"
#include "ppd/number_text.h"

// Reads the comma-separated description into numbers, a font name and the watermark text as
// hexadecimal. Splitting comes first and yields views into the caller's text; the result then
// takes its own copies, so it may outlive that text. A missing field or a text that cannot be
// turned into hexadecimal rejects the whole description, whereas a malformed number does not.
static constexpr size_t kFieldCount = 14;

// The description's fields, or nullopt when one is missing.
static std::optional<std::array<std::u16string_view, kFieldCount>> SplitFields(std::u16string_view text) {
  std::array<std::u16string_view, kFieldCount> fields;
  size_t at = 0;
  for (size_t i = 0; i + 1 < kFieldCount; ++i) {
    // An empty field does not keep its place: "10,,20" reads as X 10 and Y 20, and later fields
    // move up.
    at = text.find_first_not_of(u',', at);
    if (at == std::u16string_view::npos) return std::nullopt;
    const size_t end = std::min(text.find(u',', at), text.size());
    fields[i] = text.substr(at, end - at);
    at = std::min(end + 1, text.size());
  }
  at = text.find_first_not_of(u'\r', at);
  if (at == std::u16string_view::npos) return std::nullopt;
  fields[kFieldCount - 1] = text.substr(at, text.find(u'\r', at) - at);
  return fields;
}

// One turn at most, folded into 0 to 359; the factor of whole turns follows
// the original arithmetic so that larger angles come out as they always did.
static int32_t AngleInDegrees(int32_t tenths) {
  // 450 tenths give 45, -450 give -45 + 360 = 315, and 4500 give 450 - 360 = 90.
  const int64_t degrees = tenths / 10;
  return static_cast<int32_t>(degrees + 360 * int64_t{tenths / -3600} + (degrees < 0 ? 360 : 0));
}

static std::optional<std::u16string> HexOfText(std::u16string_view text) {
  const std::optional<std::string> bytes = NarrowForCodePage(CP_THREAD_ACP, text);
  // The upper bound keeps the doubled length within int for BytesToHex.
  if (!bytes.has_value() || bytes->empty() || bytes->size() > INT32_MAX / 2) return std::nullopt;
  std::u16string hex(2 * bytes->size(), u'\0');
  const int written = BytesToHex(reinterpret_cast<const uint8_t*>(bytes->data()), static_cast<int>(bytes->size()),
                                 hex.data(), static_cast<int>(hex.size()));
  if (written == 0) return std::nullopt;
  return hex;
}

std::optional<WatermarkDescription> ParseWatermarkDescription(std::u16string_view text) {
  const auto fields = SplitFields(text);
  if (!fields.has_value()) return std::nullopt;
  // Takes field numbers counted from 1, while the direct accesses [12] and [13] count from 0 and
  // mean fields 13 and 14.
  const auto number = [&](size_t field) { return PPDParser::ReadIntegerPrefix((*fields)[field - 1]).value; };
  std::optional<std::u16string> hex_text = HexOfText((*fields)[13]);
  if (!hex_text.has_value()) return std::nullopt;
  WatermarkDescription description;
  description.x_offset = number(1);
  description.y_offset = number(2);
  // The cast keeps the low 8 bits, so 300 becomes 44 instead of 255.
  description.red = static_cast<uint8_t>(number(3));
  description.green = static_cast<uint8_t>(number(4));
  description.blue = static_cast<uint8_t>(number(5));
  description.angle = AngleInDegrees(number(9));
  description.font_size = number(12);
  description.font = (*fields)[12];
  description.hex_text = std::move(*hex_text);
  return description;
}
