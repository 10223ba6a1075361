// Parsing and checking bidictl's command line.
#include "command_line.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <string_view>

#include "client/data_set_mask.h"
#include "command_words.h"

// Turns argv into a CommandLine in stages, each of which can stop with an error text for the usage
// message. SplitCommandWords separates options from operands, ParseCommand picks open, session or
// a single step, and ParseStep checks each step's words against the kSteps table. The option
// values are stored before the command is parsed, because a single step needs the address they
// give, while open and session overwrite the connection with their positional words. Defaults for
// the library and the server and the absolute PPD path come last.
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
    "  -h, --help       print this text\n"
    "  --version        print the version\n"
    "Options may come before or after the command; the first \"--\" ends them.\n"
    "\n"
    "Exit status: 0 done; 1 a procedure answered 0 (no settings, not connected,\n"
    "failed); 2 usage error; 3 server unreachable; 4 call failed; 5 runtime\n"
    "directory unusable (unsafe, or cannot be made).\n";

// Resolves against bidictl's own working directory; the file need not exist. An empty path stays
// empty, so a PPD that was not given still reads as not given.
static std::string Absolute(const std::string& path) {
  if (path.empty()) return path;
  std::error_code ignored;
  return std::filesystem::absolute(path, ignored).string();
}

// The bidi-server beside this bidictl: installed in the same folder, or
// where the build tree puts it; wherever either tree was moved to.
static std::string DefaultServerPath() {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  // Without a readable /proc/self/exe there is no folder to search, so the bare name is returned.
  if (error) return "bidi-server";
  const std::filesystem::path folder = self.parent_path();
  // The order matters: a server in the same folder wins over the one at the build tree's relative
  // path.
  for (const char* relative : {"bidi-server", BIDI_SERVER_BUILD_RELATIVE_PATH}) {
    const std::filesystem::path candidate = folder / relative;
    // A candidate that cannot be examined counts as absent, since this overload reports through
    // error and returns false instead of throwing.
    if (std::filesystem::is_regular_file(candidate, error)) return candidate.lexically_normal().string();
  }
  // Neither candidate exists; the path in bidictl's folder is returned unchecked.
  return (folder / "bidi-server").string();
}

// Accepts a decimal number only if it fills the whole text and fits 32 bits: "-5" passes, while
// "", "12x", "+5", " 5" and "2147483648" fail. from_chars ignores the locale and takes neither
// leading blanks nor a plus sign.
static bool ParseLong(const std::string& text, std::int32_t& value) {
  const char* end = text.data() + text.size();
  auto [at, error] = std::from_chars(text.data(), end, value);
  return !text.empty() && error == std::errc() && at == end;
}

namespace {
// What ParseStep needs to know of a step. The argument limits do not count the step's name.
struct StepShape {
  const char* name;
  StepKind kind;
  std::size_t min_arguments, max_arguments;
};
}  // namespace

// ParseStep indexes words[1] to words[3] relying on these limits, so lowering a minimum here needs
// a matching check there.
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
  // The name is looked up before anything else is read, so an empty group of words ends here and
  // words[0] exists below.
  const StepShape* shape = words.empty() ? nullptr : FindStep(words[0]);
  if (shape == nullptr) {
    error = words.empty() ? "empty step" : "unknown step '" + words[0] + "'";
    return std::nullopt;
  }
  Step step{shape->kind, {}, 0, {}, 0};
  // The label joins the words with single blanks, {"get", "features"} giving "get features". It is
  // built before the checks below because their messages quote it.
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
      // A negative value such as -5 gets this far because SplitCommandWords treats a dash followed
      // by a digit as an operand.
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
      // Copies no text or one, as the table allows; Connected in the step runner chooses its call
      // by whether texts is empty.
      step.texts.assign(words.begin() + 1, words.end());
      break;
  }
  return step;
}

static constexpr OptionRule kOptions[] = {
    {"library", 0, true}, {"server", 0, true},  {"endpoint", 0, true}, {"ppd", 0, true},
    {"address", 0, true}, {"vp", 0, true},      {"json", 0, false},    {"help", 'h', false},
    {"version", 0, false},
};

// PPD ADDRESS [VP] of "open" and "session", up to \p end.
static bool ParseConnection(const std::vector<std::string>& words, std::size_t at, std::size_t end,
                            CommandLine& line, std::string& error) {
  // Both callers pass at = 1 and an end of at least 1, so the unsigned difference cannot wrap.
  // "open P A" has three words, hence 3 - 1 = 2, the smallest count accepted.
  if (end - at < 2 || end - at > 3) {
    error = "expected PPD ADDRESS [VP]";
    return false;
  }
  line.ppd = words[at];
  line.address = words[at + 1];
  // A missing VP clears the field, so a --vp option has no effect on open and session; the
  // positional words replace --ppd and --address as well.
  line.vp = end - at == 3 ? words[at + 2] : std::string();
  return true;
}

// The steps of a session: the groups of words between "--".
static bool ParseSessionSteps(const std::vector<std::string>& words, CommandLine& line,
                              std::string& error) {
  if (words.empty()) {
    error = "a session needs steps: session PPD ADDRESS [VP] -- STEP [-- STEP]...";
    return false;
  }
  // Each round takes the words up to the next "--". For "get 2 -- connected" the first group is
  // {get, 2}, then at moves to the separator and ++at to "connected", whose group ends at
  // words.end() and finishes the loop. A trailing or doubled "--" leaves an empty group, which
  // ParseStep rejects as "empty step".
  for (auto at = words.begin();; ++at) {
    const auto end = std::find(at, words.end(), "--");
    std::optional<Step> step = ParseStep({at, end}, error);
    if (!step) return false;
    line.steps.push_back(std::move(*step));
    if (end == words.end()) return true;
    at = end;
  }
}

static bool ParseCommand(const CommandWords& words, CommandLine& line, std::string& error) {
  if (words.operands.empty() && words.after_separator.empty()) {
    error = "no command";
    return false;
  }
  // The check above makes this list non-empty, so operands[0] exists even when the command itself
  // stands after "--".
  const std::vector<std::string> operands = words.AllOperands();
  const std::string& command = operands[0];
  if (command == "open") return ParseConnection(operands, 1, operands.size(), line, error);
  // The first "--" divides the connection from the steps, so the command word has to come before
  // it. In "-- session P A" it does not, and the word falls through to ParseStep, which reports an
  // unknown step.
  if (command == "session" && !words.operands.empty()) {
    line.session = true;
    return ParseConnection(words.operands, 1, words.operands.size(), line, error) &&
           ParseSessionSteps(words.after_separator, line, error);
  }
  std::optional<Step> step = ParseStep(operands, error);
  if (!step) return false;
  // Discovery looks for printers, so it may run with an empty address; the other single steps need
  // one.
  const bool discovery = step->kind == StepKind::kDiscover || step->kind == StepKind::kStartDiscover;
  if (line.address.empty() && !discovery) {
    error = "'" + command + "' needs the printer: --address ADDRESS [--ppd PPD] [--vp VP]";
    return false;
  }
  line.steps.push_back(std::move(*step));
  return true;
}

std::optional<CommandLine> ParseCommandLine(int argc, const char* const* argv, std::string& error) {
  std::optional<CommandWords> words = SplitCommandWords(argc, argv, kOptions, error);
  if (!words) return std::nullopt;
  CommandLine line;
  line.help = words->Has("help");
  line.version = words->Has("version");
  // Returns before the command and the library are checked, so --help and --version work on their
  // own. An unknown option has already failed above.
  if (line.help || line.version) return line;
  line.json = words->Has("json");
  line.library = words->Value("library").value_or("");
  line.server = words->Value("server").value_or("");
  line.endpoint = words->Value("endpoint").value_or("");
  line.ppd = words->Value("ppd").value_or("");
  line.address = words->Value("address").value_or("");
  line.vp = words->Value("vp").value_or("");
  if (!ParseCommand(*words, line, error)) return std::nullopt;
  // The option wins over the environment. An empty BIDI_LIBRARY leaves the field empty and counts
  // as not set.
  if (line.library.empty()) {
    const char* library = std::getenv("BIDI_LIBRARY");
    if (library != nullptr) line.library = library;
  }
  // An endpoint is enough by itself, since it names the server to call without a library.
  if (line.library.empty() && line.endpoint.empty()) {
    error = "no device library: give --library LIB (or set BIDI_LIBRARY) or --endpoint";
    return std::nullopt;
  }
  if (line.server.empty()) line.server = DefaultServerPath();
  // Done after ParseCommand so that it covers a positional PPD as well as --ppd.
  line.ppd = Absolute(line.ppd);
  return line;
}
