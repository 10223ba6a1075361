// The command line of bidictl: options, the command, and the steps it runs
// on one printer connection, each checked before anything is called.
#ifndef BIDI_TOOLS_BIDICTL_COMMAND_LINE_H
#define BIDI_TOOLS_BIDICTL_COMMAND_LINE_H

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

/// The procedure a step calls.
enum class StepKind { kRequest, kGet, kConnected, kStartDiscover, kDiscover, kStartGetPPD, kGetPPD };

struct Step {
  StepKind kind;
  std::string label;               ///< the step as written ("get features")
  std::uint32_t mask = 0;          ///< request, get
  std::vector<std::string> texts;  ///< connected: 0 or 1 address; discover: 2 texts; PPD: the path
  std::int32_t value = 0;          ///< discover
};

struct CommandLine {
  std::string library;   ///< --library, else $BIDI_LIBRARY
  std::string server;    ///< --server, else the bidi-server built with us
  std::string endpoint;  ///< --endpoint
  bool json = false;
  bool help = false;
  bool version = false;
  /// "open": only open and close; "session": steps on the connection given
  /// positionally; a single step: the connection of --ppd/--address/--vp.
  bool session = false;
  std::string ppd, address, vp;  ///< the connection
  std::vector<Step> steps;       ///< empty for "open"
};

/// Reads argv. nullopt for a usage error, described in \p error.
/// Paths given for the server to read or write (PPD, getppd targets) are
/// made absolute, since the server runs in another directory.
std::optional<CommandLine> ParseCommandLine(int argc, const char* const* argv, std::string& error);

/// The text of --help.
extern const char kBiDiCtlUsage[];

#endif  // BIDI_TOOLS_BIDICTL_COMMAND_LINE_H
