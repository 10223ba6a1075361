// The check of one PPD file: does it compile, and do its defaults stand
// with its constraints.
#ifndef BIDI_TOOLS_BIDI_PPD_FILE_CHECK_H
#define BIDI_TOOLS_BIDI_PPD_FILE_CHECK_H

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

/// The absolute UTF-16 path the configuration of \p file is named by;
/// nullopt with \p error when it is not UTF-8 or too long.
std::optional<std::u16string> WidePpdPath(const std::filesystem::path& file, std::string& error);

struct FileCheck {
  std::string file;  ///< as found
  bool passed = false;
  long line = 0;      ///< of the failure; 0 when it has none
  std::string error;  ///< why it failed
  /// Pairs of defaults a constraint rules out together: "*Key Option / *Key Option".
  std::vector<std::string> conflicts;
  /// Keys of two or more options every one of which a constraint rules out
  /// against the other defaults.
  std::vector<std::string> unsatisfiable;
};

/// Compiles \p file (plain or gzip-compressed) in memory, writing nothing.
FileCheck CheckPpdFile(const std::filesystem::path& file);

#endif  // BIDI_TOOLS_BIDI_PPD_FILE_CHECK_H
