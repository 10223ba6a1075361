// Reading the simulated device library's call log.
#include "support/sim_call_log.h"

#include <fstream>

namespace bidi::test {

// Reads the log afresh on each call and matches on the text before the first space; a line without
// a space is taken whole.
std::vector<std::string> LoggedCalls(const std::filesystem::path& log) {
  std::ifstream in(log);
  std::vector<std::string> entries;
  for (std::string line; std::getline(in, line);) entries.push_back(line.substr(0, line.find(' ')));
  return entries;
}

std::size_t CountCalls(const std::filesystem::path& log, std::string_view call) {
  std::ifstream in(log);
  std::size_t count = 0;
  for (std::string line; std::getline(in, line);) {
    // The match must end at a space or the line's end, so "Open" does not count "OpenAll x".
    if (line == call || (line.starts_with(call) && line.size() > call.size() && line[call.size()] == ' ')) ++count;
  }
  return count;
}

}  // namespace bidi::test
