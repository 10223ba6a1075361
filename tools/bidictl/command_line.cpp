#include "command_line.h"

#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <string_view>

#include "client/data_set_mask.h"

const char kBiDiCtlUsage[] =
    "usage: bidictl [OPTIONS] open PPD ADDRESS [VP]\n"
    "       bidictl [OPTIONS] session PPD ADDRESS [VP] -- STEP [-- STEP]...\n"
    "       bidictl [OPTIONS] --address ADDRESS [--ppd PPD] [--vp VP] STEP\n"
    "       bidictl [OPTIONS] discover|startdiscover T1 T2 V\n"
    "\n"
    "Talks to the bidi server of a device library, starting the server when none\n"
    "answers. 'open' opens a connection to the printer at ADDRESS, whose PPD is\n"
    "PPD, and closes it again; 'session' runs each STEP on one connection; a\n"
    "single STEP runs on a connection of its own.\n"
    "\n"
    "Steps:\n"
    "  request MASK            ask for data sets in the background\n"
    "  get MASK                print the settings of data sets, one key=value a line\n"
    "  connected [ADDRESS]     whether the printer connects [and is at ADDRESS]\n"
    "  startdiscover T1 T2 V   start a discovery (texts T1 and T2, 32-bit value V)\n"
    "  discover T1 T2 V        discover printers and print the result\n"
    "  startgetppd PATH        start fetching the printer's own PPD to PATH\n"
    "  getppd PATH             fetch the printer's own PPD to PATH\n"
    "MASK: data-set names or numbers joined by commas: connection=1, features=2,\n"
    "email=4, defaults=8, vp1=16, vp2=32 (e.g. features,email or 6).\n"
    "In a session each step's output follows a line [STEP]. Control characters\n"
    "and backslashes in keys and values are written as C escapes.\n"
    "\n"
    "Options:\n"
    "  --library LIB    the device library (default: $BIDI_LIBRARY)\n"
    "  --server EXE     the bidi-server started when none answers\n"
    "  --endpoint E     call endpoint E (a name in the runtime directory or\n"
    "                   127.0.0.1:PORT) instead of the library's; starts nothing\n"
    "  --ppd, --address, --vp   the connection of a single step\n"
    "  --json           print JSON: an object per step (an array in a session)\n"
    "  --help           print this text\n"
    "\n"
    "Exit status: 0 done; 1 a procedure answered 0 (no settings, not connected,\n"
    "failed); 2 usage error; 3 server unreachable; 4 call failed; 5 runtime\n"
    "directory unusable (unsafe, or cannot be made).\n";

static std::string Absolute(const std::string& path) {
  if (path.empty()) return path;
  std::error_code ignored;
  return std::filesystem::absolute(path, ignored).string();
}

static bool ParseLong(const std::string& text, std::int32_t& value) {
  const char* end = text.data() + text.size();
  auto [at, error] = std::from_chars(text.data(), end, value);
  return !text.empty() && error == std::errc() && at == end;
}

namespace {
struct StepShape {
  const char* name;
  StepKind kind;
  std::size_t min_arguments, max_arguments;
};
}  // namespace

static constexpr StepShape kSteps[] = {
    {"request", StepKind::kRequest, 1, 1},
    {"get", StepKind::kGet, 1, 1},
    {"connected", StepKind::kConnected, 0, 1},
    {"startdiscover", StepKind::kStartDiscover, 3, 3},
    {"discover", StepKind::kDiscover, 3, 3},
    {"startgetppd", StepKind::kStartGetPPD, 1, 1},
    {"getppd", StepKind::kGetPPD, 1, 1},
};

static const StepShape* FindStep(std::string_view name) {
  for (const StepShape& shape : kSteps)
    if (name == shape.name) return &shape;
  return nullptr;
}

// One step from its words (name first).
static std::optional<Step> ParseStep(const std::vector<std::string>& words, std::string& error) {
  const StepShape* shape = words.empty() ? nullptr : FindStep(words[0]);
  if (shape == nullptr) {
    error = words.empty() ? "empty step" : "unknown step '" + words[0] + "'";
    return std::nullopt;
  }
  Step step{shape->kind, {}, 0, {}, 0};
  for (const std::string& word : words) step.label += (step.label.empty() ? "" : " ") + word;
  const std::size_t count = words.size() - 1;
  if (count < shape->min_arguments || count > shape->max_arguments) {
    error = "wrong number of arguments for '" + step.label + "'";
    return std::nullopt;
  }
  switch (shape->kind) {
    case StepKind::kRequest:
    case StepKind::kGet: {
      std::optional<std::uint32_t> mask = bidi_client::ParseDataSetMask(words[1]);
      if (!mask) {
        error = "bad data-set mask '" + words[1] + "'";
        return std::nullopt;
      }
      step.mask = *mask;
      break;
    }
    case StepKind::kStartDiscover:
    case StepKind::kDiscover:
      step.texts = {words[1], words[2]};
      if (!ParseLong(words[3], step.value)) {
        error = "bad discovery value '" + words[3] + "' (a 32-bit integer)";
        return std::nullopt;
      }
      break;
    case StepKind::kStartGetPPD:
    case StepKind::kGetPPD:
      step.texts = {Absolute(words[1])};
      break;
    case StepKind::kConnected:
      step.texts.assign(words.begin() + 1, words.end());
      break;
  }
  return step;
}

// Options before the command; false with \p error for a bad one.
static bool ParseOptions(const std::vector<std::string>& words, std::size_t& at, CommandLine& line,
                         std::string& error) {
  struct Valued {
    const char* name;
    std::string CommandLine::*field;
  };
  static const Valued kValued[] = {
      {"--library", &CommandLine::library}, {"--server", &CommandLine::server},
      {"--endpoint", &CommandLine::endpoint}, {"--ppd", &CommandLine::ppd},
      {"--address", &CommandLine::address},  {"--vp", &CommandLine::vp},
  };
  for (; at < words.size() && words[at].starts_with("-"); ++at) {
    const std::string& word = words[at];
    if (word == "--help" || word == "-h") {
      line.help = true;
      return true;
    }
    if (word == "--json") {
      line.json = true;
      continue;
    }
    const Valued* valued = nullptr;
    for (const Valued& option : kValued)
      if (word == option.name) valued = &option;
    if (valued == nullptr) {
      error = "unknown option '" + word + "'";
      return false;
    }
    if (++at == words.size()) {
      error = "option " + word + " needs a value";
      return false;
    }
    line.*(valued->field) = words[at];
  }
  return true;
}

// PPD ADDRESS [VP] of "open" and "session", up to \p end.
static bool ParseConnection(const std::vector<std::string>& words, std::size_t at, std::size_t end,
                            CommandLine& line, std::string& error) {
  if (end - at < 2 || end - at > 3) {
    error = "expected PPD ADDRESS [VP]";
    return false;
  }
  line.ppd = words[at];
  line.address = words[at + 1];
  line.vp = end - at == 3 ? words[at + 2] : std::string();
  return true;
}

// The steps of a session: groups of words after each "--".
static bool ParseSessionSteps(const std::vector<std::string>& words, std::size_t at,
                              CommandLine& line, std::string& error) {
  if (at == words.size()) {
    error = "a session needs steps: session PPD ADDRESS [VP] -- STEP [-- STEP]...";
    return false;
  }
  while (at < words.size()) {
    std::vector<std::string> step_words;
    for (++at; at < words.size() && words[at] != "--"; ++at) step_words.push_back(words[at]);
    std::optional<Step> step = ParseStep(step_words, error);
    if (!step) return false;
    line.steps.push_back(std::move(*step));
  }
  return true;
}

static bool ParseCommand(const std::vector<std::string>& words, std::size_t at, CommandLine& line,
                         std::string& error) {
  if (at == words.size()) {
    error = "no command";
    return false;
  }
  const std::string& command = words[at++];
  if (command == "open") return ParseConnection(words, at, words.size(), line, error);
  if (command == "session") {
    line.session = true;
    std::size_t end = at;
    while (end < words.size() && words[end] != "--") ++end;
    return ParseConnection(words, at, end, line, error) &&
           ParseSessionSteps(words, end, line, error);
  }
  std::optional<Step> step = ParseStep({words.begin() + at - 1, words.end()}, error);
  if (!step) return false;
  const bool discovery = step->kind == StepKind::kDiscover || step->kind == StepKind::kStartDiscover;
  if (line.address.empty() && !discovery) {
    error = "'" + command + "' needs the printer: --address ADDRESS [--ppd PPD] [--vp VP]";
    return false;
  }
  line.steps.push_back(std::move(*step));
  return true;
}

std::optional<CommandLine> ParseCommandLine(int argc, const char* const* argv, std::string& error) {
  const std::vector<std::string> words(argv + (argc > 0 ? 1 : 0), argv + argc);
  CommandLine line;
  std::size_t at = 0;
  if (!ParseOptions(words, at, line, error)) return std::nullopt;
  if (line.help) return line;
  if (!ParseCommand(words, at, line, error)) return std::nullopt;
  if (line.library.empty()) {
    const char* library = std::getenv("BIDI_LIBRARY");
    if (library != nullptr) line.library = library;
  }
  if (line.library.empty() && line.endpoint.empty()) {
    error = "no device library: give --library LIB (or set BIDI_LIBRARY) or --endpoint";
    return std::nullopt;
  }
#ifdef BIDI_SERVER_DEFAULT_PATH
  if (line.server.empty()) line.server = BIDI_SERVER_DEFAULT_PATH;
#endif
  line.ppd = Absolute(line.ppd);
  return line;
}
