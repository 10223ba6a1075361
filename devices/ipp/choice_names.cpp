// IPP keywords resolved to choices of a PPD key.
#include "choice_names.h"

#include <cups/cups.h>

#include <cmath>

#include "ipp_text.h"

namespace vxipp {

namespace {

// Finds which choice of a PPD key an IPP value means, returning it in the PPD's own spelling or
// nullopt. Keywords go through FindChoice directly and then through the synonym table. Page sizes
// go through FindChoice too, then through the PPD name CUPS knows for the size, and last through a
// comparison of dimensions in points.
struct Synonym {
  const char* keyword;
  const char* choice;
};

}  // namespace

// IPP keywords and the names PPDs commonly give the same thing; a keyword
// may have several.
static constexpr Synonym kSynonyms[] = {
    {"auto", "AutoSelect"},
    {"auto", "Auto"},
    {"main", "Cassette"},
    {"main", "Tray1"},
    {"alternate", "Tray2"},
    {"manual", "ManualFeed"},
    {"manual", "Manual"},
    {"by-pass-tray", "MultiPurpose"},
    {"by-pass-tray", "MPTray"},
    {"envelope", "Envelope"},
    {"large-capacity", "LargeCapacity"},
    {"stationery", "Plain"},
    {"stationery-recycled", "Recycled"},
    {"stationery-heavyweight", "Thick"},
    {"cardstock", "Thick"},
    {"photographic", "Photo"},
    {"photographic-glossy", "Glossy"},
    {"photographic-glossy", "PhotoGlossy"},
    {"one-sided", "None"},
    {"two-sided-long-edge", "DuplexNoTumble"},
    {"two-sided-short-edge", "DuplexTumble"},
    {"monochrome", "Gray"},
    {"monochrome", "Grayscale"},
    {"monochrome", "Mono"},
    {"color", "RGB"},
    {"color", "CMYK"},
    {"color", "Color"},
    {"draft", "Draft"},
    {"draft", "Fast"},
    {"high", "Best"},
    {"high", "High"},
};

// The exact pass covers all choices first, so an exact match late in the list beats a folded match
// earlier.
static std::optional<std::string> FindChoice(const PpdKey& key, std::string_view name) {
  for (const std::string& choice : key.choices) {
    if (choice == name) return choice;
  }
  const std::string folded = FoldName(name);
  // An empty folded name would match any choice that also folds to nothing.
  if (folded.empty()) return std::nullopt;
  for (const std::string& choice : key.choices) {
    if (FoldName(choice) == folded) return choice;
  }
  return std::nullopt;
}

std::optional<std::string> ResolveChoice(const PpdKey& key, std::string_view keyword) {
  if (std::optional<std::string> choice = FindChoice(key, keyword)) return choice;
  for (const Synonym& synonym : kSynonyms) {
    // Rows are tried in table order, so their order is a priority: "auto" takes "AutoSelect" if
    // the key has it, otherwise "Auto".
    if (keyword != synonym.keyword) continue;
    if (std::optional<std::string> choice = FindChoice(key, synonym.choice)) return choice;
  }
  return std::nullopt;
}

static std::optional<std::string> MatchDimensions(const PpdNames& names, const PpdKey& key,
                                                  double width, double height) {
  for (const std::string& choice : key.choices) {
    const std::optional<PageDimensions> page = names.Dimensions(choice);
    // Absorbs rounding: A4 is 595.28 x 841.89 points, so a page of 595 x 842 matches. Width and
    // height are not swapped, and the first choice in range wins.
    if (page && std::fabs(page->width - width) <= 1.0 && std::fabs(page->height - height) <= 1.0) {
      return choice;
    }
  }
  return std::nullopt;
}

// An inch is 2540 hundredths of a millimetre and 72 points, so 21000 gives 595.28.
static double ToPoints(int hundredths_mm) { return hundredths_mm * 72.0 / 2540.0; }

std::optional<std::string> ResolveSizeName(const PpdNames& names, const PpdKey& key,
                                           std::string_view media) {
  if (std::optional<std::string> choice = FindChoice(key, media)) return choice;
  // The copy supplies the terminating NUL that a string_view does not promise.
  const pwg_media_t* pwg = pwgMediaForPWG(std::string(media).c_str());
  if (pwg == nullptr) return std::nullopt;
  // CUPS has no PPD name for some sizes; those go straight to the dimensions.
  if (pwg->ppd != nullptr) {
    if (std::optional<std::string> choice = FindChoice(key, pwg->ppd)) return choice;
  }
  return MatchDimensions(names, key, ToPoints(pwg->width), ToPoints(pwg->length));
}

std::optional<std::string> ResolveSizeDimensions(const PpdNames& names, const PpdKey& key,
                                                 int width, int height) {
  if (width <= 0 || height <= 0) return std::nullopt;
  const pwg_media_t* pwg = pwgMediaForSize(width, height);
  // Unlike in ResolveSizeName, an unknown size is no dead end, because the caller gave the
  // dimensions.
  if (pwg != nullptr && pwg->ppd != nullptr) {
    if (std::optional<std::string> choice = FindChoice(key, pwg->ppd)) return choice;
  }
  return MatchDimensions(names, key, ToPoints(width), ToPoints(height));
}

}  // namespace vxipp
