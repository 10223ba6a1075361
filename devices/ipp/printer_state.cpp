// Reading a printer's attributes answer once, with bounds, into plain values.
#include "printer_state.h"

#include <algorithm>
#include <cstring>

namespace vxipp {

// Copies the wanted attributes of a printer's answer into a PrinterState, looking each one up by
// name. ReadPrinterState drives the work: Texts and Integers fetch bounded lists, FirstText and
// FirstInteger reduce them to one value, and MediaList with ReadMedia apply the same readers to
// nested media collections. An attribute that is absent and one with an unexpected value type both
// come back as empty or 0, so callers cannot tell the two apart.
static bool IsTextTag(ipp_tag_t tag) {
  return tag == IPP_TAG_KEYWORD || tag == IPP_TAG_NAME || tag == IPP_TAG_NAMELANG ||
         tag == IPP_TAG_TEXT || tag == IPP_TAG_TEXTLANG;
}

// The scan stops at kMaxTextBytes, so a text of 2000 bytes comes back as its first 1023. The cut
// counts bytes, not characters.
static std::string Text(ipp_attribute_t* attribute, int index) {
  const char* text = ippGetString(attribute, index, nullptr);
  if (text == nullptr) return {};
  std::string value(text, strnlen(text, kMaxTextBytes));
  return value;
}

// The text values of \p name (keywords, names or texts).
static std::vector<std::string> Texts(ipp_t* ipp, const char* name) {
  std::vector<std::string> values;
  // IPP_TAG_ZERO finds the attribute whatever its value type. The type is then tested separately
  // because several text tags are acceptable here.
  ipp_attribute_t* attribute = ippFindAttribute(ipp, name, IPP_TAG_ZERO);
  if (attribute == nullptr || !IsTextTag(ippGetValueTag(attribute))) return values;
  const int count = std::min(ippGetCount(attribute), kMaxValues);
  for (int i = 0; i < count; ++i) values.push_back(Text(attribute, i));
  return values;
}

static std::string FirstText(ipp_t* ipp, const char* name) {
  std::vector<std::string> values = Texts(ipp, name);
  return values.empty() ? std::string() : values.front();
}

// The integer or enum values of \p name.
static std::vector<int> Integers(ipp_t* ipp, const char* name) {
  std::vector<int> values;
  ipp_attribute_t* attribute = ippFindAttribute(ipp, name, IPP_TAG_ZERO);
  if (attribute == nullptr) return values;
  const ipp_tag_t tag = ippGetValueTag(attribute);
  // Finishings arrive as enums and dimensions as integers, so both tags pass; a range of integers
  // gives an empty list.
  if (tag != IPP_TAG_ENUM && tag != IPP_TAG_INTEGER) return values;
  const int count = std::min(ippGetCount(attribute), kMaxValues);
  for (int i = 0; i < count; ++i) values.push_back(ippGetInteger(attribute, i));
  return values;
}

// Returns 0 for a missing attribute as well as for a real 0, so it suits only attributes where 0
// can mean unknown.
static int FirstInteger(ipp_t* ipp, const char* name) {
  const std::vector<int> values = Integers(ipp, name);
  return values.empty() ? 0 : values.front();
}

static MediaEntry ReadMedia(ipp_t* col) {
  MediaEntry entry;
  entry.source = FirstText(col, "media-source");
  entry.type = FirstText(col, "media-type");
  entry.size_name = FirstText(col, "media-size-name");
  ipp_attribute_t* size = ippFindAttribute(col, "media-size", IPP_TAG_BEGIN_COLLECTION);
  if (size != nullptr) {
    ipp_t* dimensions = ippGetCollection(size, 0);
    // Negative sizes become 0, the mark for unknown. The sides are read separately, so one may be
    // known while the other is 0.
    entry.width = std::max(FirstInteger(dimensions, "x-dimension"), 0);
    entry.height = std::max(FirstInteger(dimensions, "y-dimension"), 0);
  }
  return entry;
}

static std::vector<MediaEntry> MediaList(ipp_t* ipp, const char* name) {
  std::vector<MediaEntry> entries;
  ipp_attribute_t* attribute = ippFindAttribute(ipp, name, IPP_TAG_BEGIN_COLLECTION);
  if (attribute == nullptr) return entries;
  const int count = std::min(ippGetCount(attribute), kMaxValues);
  for (int i = 0; i < count; ++i) {
    // Null collections are skipped, so positions in the result need not match positions in the
    // attribute.
    if (ipp_t* col = ippGetCollection(attribute, i)) entries.push_back(ReadMedia(col));
  }
  return entries;
}

PrinterState ReadPrinterState(ipp_t* response) {
  PrinterState state;
  if (response == nullptr) return state;
  state.media_ready = MediaList(response, "media-col-ready");
  // The first media-col-default entry wins even when its fields are empty. The plain media-default
  // name is consulted only when there is no such entry, and it leaves source, type and both
  // dimensions unset.
  std::vector<MediaEntry> defaults = MediaList(response, "media-col-default");
  if (!defaults.empty()) {
    state.media_default = defaults.front();
  } else if (std::string name = FirstText(response, "media-default"); !name.empty()) {
    state.media_default = MediaEntry{{}, {}, name, 0, 0};
  }
  state.sources_supported = Texts(response, "media-source-supported");
  state.sides_supported = Texts(response, "sides-supported");
  state.output_bins_supported = Texts(response, "output-bin-supported");
  state.finishings_supported = Integers(response, "finishings-supported");
  state.finishings_ready = Integers(response, "finishings-ready");
  state.finishings_default = Integers(response, "finishings-default");
  state.sides_default = FirstText(response, "sides-default");
  state.output_bin_default = FirstText(response, "output-bin-default");
  state.color_mode_default = FirstText(response, "print-color-mode-default");
  // A 0 here means the default was not given, so quality_default stays empty. A value of 4 becomes
  // the keyword "normal".
  if (const int quality = FirstInteger(response, "print-quality-default"); quality != 0) {
    const char* keyword = ippEnumString("print-quality", quality);
    if (keyword != nullptr) state.quality_default = keyword;
  }
  ipp_attribute_t* resolution =
      ippFindAttribute(response, "printer-resolution-default", IPP_TAG_RESOLUTION);
  if (resolution != nullptr) {
    int y = 0;
    ipp_res_t units_field = IPP_RES_PER_INCH;
    const int x = ippGetResolution(resolution, 0, &y, &units_field);
    // The printer's byte lands in the enum unchecked: read it as a number.
    static_assert(sizeof(units_field) == sizeof(int));
    int units = 0;
    std::memcpy(&units, &units_field, sizeof units);
    // Both numbers are kept or neither: 600 by 600 per inch is stored, while other units, or a
    // value outside 1 to 100000 on either axis, leave both at 0.
    if (units == IPP_RES_PER_INCH && x > 0 && y > 0 && x <= 100000 && y <= 100000) {
      state.resolution_x = x;
      state.resolution_y = y;
    }
  }
  const std::vector<std::string> schemes = Texts(response, "notify-schemes-supported");
  state.mailto = std::find(schemes.begin(), schemes.end(), "mailto") != schemes.end();
  state.make_and_model = FirstText(response, "printer-make-and-model");
  return state;
}

}  // namespace vxipp
