// bidi-ppd check: every PPD under the given paths compiled in memory on
// worker threads, with a progress display and a summary of what failed.
#ifndef BIDI_TOOLS_BIDI_PPD_CHECK_COMMAND_H
#define BIDI_TOOLS_BIDI_PPD_CHECK_COMMAND_H

#include <filesystem>
#include <string>
#include <vector>

struct CheckOptions {
  std::vector<std::string> paths;  ///< files and folders
  unsigned jobs = 1;               ///< worker threads
  bool json = false;
};

/// The files a check covers: every path named that is a file, and below
/// every folder the regular files whose names end in .ppd or .ppd.gz (any
/// case), in name order. Unreadable paths go to \p missing.
std::vector<std::filesystem::path> CollectPpdFiles(const std::vector<std::string>& paths,
                                                   std::vector<std::string>& missing);

/// Prints the summary (text or JSON) on stdout. 0 when every file passed,
/// 1 otherwise.
int RunCheck(const CheckOptions& options);

#endif  // BIDI_TOOLS_BIDI_PPD_CHECK_COMMAND_H
