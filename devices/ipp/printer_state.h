// What the IPP device library keeps of a printer's Get-Printer-Attributes
// answer: plain values read with bounds, so that the answer itself (untrusted
// input) is walked once and never again.
#ifndef DEVICES_IPP_PRINTER_STATE_H
#define DEVICES_IPP_PRINTER_STATE_H

#include <cups/ipp.h>

#include <optional>
#include <string>
#include <vector>

namespace vxipp {

/// One media-col value.
struct MediaEntry {
  std::string source;
  std::string type;
  std::string size_name;  ///< media-size-name, may be empty
  int width = 0;          ///< media-size in hundredths of millimetres; 0 unknown
  int height = 0;
};

struct PrinterState {
  std::vector<MediaEntry> media_ready;
  std::optional<MediaEntry> media_default;
  std::vector<std::string> sources_supported;
  std::vector<std::string> sides_supported;
  std::vector<std::string> output_bins_supported;
  std::vector<int> finishings_supported;
  std::vector<int> finishings_ready;
  std::vector<int> finishings_default;
  std::string sides_default;
  std::string output_bin_default;
  std::string color_mode_default;
  std::string quality_default;  ///< print-quality-default as its keyword
  int resolution_x = 0;         ///< printer-resolution-default, dots per inch
  int resolution_y = 0;
  bool mailto = false;  ///< notify-schemes-supported holds mailto
  std::string make_and_model;
};

/// Most values read from one attribute, and longest text kept.
inline constexpr int kMaxValues = 256;
inline constexpr std::size_t kMaxTextBytes = 1023;

/// Reads the attributes of \p response (null gives an empty state). Values
/// of unexpected types are skipped; texts are cut to kMaxTextBytes.
PrinterState ReadPrinterState(ipp_t* response);

}  // namespace vxipp

#endif  // DEVICES_IPP_PRINTER_STATE_H
