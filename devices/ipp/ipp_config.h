// The optional configuration of the IPP device library ($VXIPP_CONFIG): which
// PPD the server uses for which printer, and aliases for PPD keys that carry a
// vendor prefix. Line format (UTF-8, '#' comments, blank lines ignored):
//
//   alias KEY = PPDKEY        before any section: for every printer
//   [printer ADDRESS]         one printer, matched by its printer URI
//   ppd PATH                  its PPD (relative to the file's directory)
//   alias KEY = PPDKEY        its own alias, over the library-wide one
#ifndef DEVICES_IPP_IPP_CONFIG_H
#define DEVICES_IPP_IPP_CONFIG_H

#include <map>
#include <string>
#include <vector>

namespace vxipp {

/// PPD key names by the library's own key names (PageSize, InputSlot, ...).
using KeyAliases = std::map<std::string, std::string, std::less<>>;

struct PrinterConfig {
  std::string uri;  ///< canonical printer URI of the section's address
  std::string ppd_path;
  KeyAliases aliases;  ///< library-wide aliases merged in
};

struct Config {
  std::vector<PrinterConfig> printers;

  /// The section for printer URI \p uri, or null.
  const PrinterConfig* Find(const std::string& uri) const;
};

/// Largest file accepted, and longest line.
inline constexpr std::size_t kMaxConfigBytes = 1 << 20;
inline constexpr std::size_t kMaxConfigLineBytes = 4096;

/// Reads \p path. On failure returns false and sets \p error to one line for
/// a person ("vxipp: PATH:LINE: MESSAGE").
[[nodiscard]] bool LoadConfig(const std::string& path, Config& out, std::string& error);

}  // namespace vxipp

#endif  // DEVICES_IPP_IPP_CONFIG_H
