// bidi-ppd: compiles a PPD into its configuration and cache file ("compile"),
// prints the option model ("dump", as text or with --json; --verbose says on
// stderr where the model came from and why a build failed) and checks many
// PPDs at once ("check").
#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "check_command.h"
#include "command_words.h"
#include "config/cfg_settings.h"
#include "config/cfg_settings_manager.h"
#include "file_check.h"
#include "model_printer.h"
#include "ppd/file_io_plugin.h"
#include "ppd/res_io_plugin.h"
#include "statement_place.h"
#include "store/little_endian.h"

// Splits the command line into options and operands, then runs one of three commands. "check" goes
// to RunCheck with its operands and worker count. "compile" and "dump" share OneFile, which tests
// that the file can be read and converts its path before either builds a Configuration. When that
// yields no model, Fail parses the PPD once more to name the malformed line. Results go to stdout
// and complaints to stderr, and the value returned on the way up becomes the exit status.
static const char kUsage[] =
    "usage: bidi-ppd [OPTIONS] compile FILE.ppd\n"
    "       bidi-ppd [OPTIONS] dump FILE.ppd\n"
    "       bidi-ppd [OPTIONS] check PATH...\n"
    "\n"
    "compile  compiles a PPD into its option model and writes the cache file\n"
    "         (FILE.PBJ) next to it\n"
    "dump     prints the option model: keys, options, defaults, constraints\n"
    "check    compiles every PPD named or found below the folders named (.ppd and\n"
    "         .ppd.gz) in memory, writing nothing, and sums up what failed, which\n"
    "         defaults a constraint rules out together and which keys no option\n"
    "         can satisfy\n"
    "\n"
    "Options (before or after the operands; \"--\" ends them):\n"
    "  --json         dump, check: print JSON\n"
    "  --verbose      dump: say on stderr why the cache file was not used and\n"
    "                 why a PPD gave no model\n"
    "  -j, --jobs N   check: worker threads (default: the number of CPUs)\n"
    "  -h, --help     print this text\n"
    "  --version      print the version\n"
    "\n"
    "Exit status: 0 done (every file passed); 1 a file failed; 2 usage error.\n";

// Each row holds the long name, the short letter (0 for none) and whether a value follows, which
// is so for jobs alone.
static constexpr OptionRule kOptions[] = {
    {"json", 0, false},  {"verbose", 0, false}, {"jobs", 'j', true},
    {"help", 'h', false}, {"version", 0, false}};

// The configuration of one PPD with the plug-ins it borrows.
struct Configuration {
  // The initialisers run in the order the members are declared, not in the order written here.
  // HasModule() reads module, and settings is given the addresses of resource and cache, so
  // settings has to stay the last member. Without a module file both the resource name and its
  // plug-in are passed as null.
  explicit Configuration(const std::u16string& path)
      : module(CompanionPath(path.c_str(), kModuleExtension)),
        resource(module.c_str(), kExtensionResourceType, nullptr, 0),
        cache(CompanionPath(path.c_str(), kCacheExtension).c_str()),
        settings(path.c_str(), nullptr, &cache, HasModule() ? kExtensionResourceName : nullptr,
                 HasModule() ? &resource : nullptr, nullptr) {}
  // The error_code overload keeps exists() from throwing on a file system error; such a module
  // counts as absent.
  bool HasModule() const {
    std::error_code error;
    return !module.empty() && std::filesystem::exists(Utf8(module.c_str()), error);
  }

  std::u16string module;
  PPDParser::CResIOPlugIn resource;
  PPDParser::CFileIOPlugIn cache;
  CfgSettings settings;
};

// One line on stderr saying why \p path (given as \p file) gave no
// configuration: where its malformed statement begins, when it has one.
static int Fail(const char* file, const std::u16string& path) {
  // Parses the PPD from disk again, so this costs a second pass, but only after a failure.
  const std::optional<long> line = FindMalformedStatement(path);
  if (line) {
    std::fprintf(stderr, "bidi-ppd: %s:%ld: malformed statement\n", file, *line);
  } else {
    std::fprintf(stderr, "bidi-ppd: %s: not a usable PPD\n", file);
  }
  // The fixed 1 lets callers end with "return Fail(...)".
  return 1;
}

static int Compile(const char* file, const std::u16string& path) {
  Configuration configuration(path);
  const auto start = std::chrono::steady_clock::now();
  // Calls LoadFromPPD directly instead of starting with LoadModel, so the PPD is compiled even
  // when a cache file exists.
  if (configuration.settings.LoadFromPPD() == 0) return Fail(file, path);
  // A failed save is remembered, not returned at once: the counts are still printed, and the error
  // and status 1 follow at the end.
  const bool saved = configuration.settings.SaveCache() == 1;
  // The time covers both the compilation and the writing of the cache file.
  const double elapsed =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  // Indexed by slot number in the loop below, so there must be a name for each slot under
  // kFirstValueSlot.
  static const char* const kSlotNames[] = {"general",      "installable", "driver",      "user interface",
                                           "PS_ and DM_",  "extension user interface", "extension"};
  std::printf("%s: compiled in %.1f ms\n", file, elapsed);
  for (uint32_t slot = 0; slot < kFirstValueSlot; ++slot) {
    const std::span<const uint8_t> block = configuration.settings.GetBlock(slot);
    // The record count is a 32-bit little-endian number at offset 10, so a block needs 10 + 4 = 14
    // bytes to hold it. A shorter or empty block is shown as 0 records.
    const uint32_t records = block.size() >= 14 ? LoadLE32(block.data() + 10) : 0;
    std::printf("  slot %u (%s keys): %u\n", slot, kSlotNames[slot], records);
  }
  // CountModel reads the constraint block, so LoadModel has to secure it first.
  if (!LoadModel(configuration.settings)) return Fail(file, path);
  const ModelCounts counts = CountModel(configuration.settings);
  std::printf("  keys: %zu\n  options: %zu\n  constraints after resolution: %zu\n", counts.keys,
              counts.options, counts.constraints);
  const std::string cache = Utf8(configuration.cache.GetName().c_str());
  if (!saved) {
    std::fprintf(stderr, "bidi-ppd: %s: cannot write the cache file\n", cache.c_str());
    return 1;
  }
  std::printf("  cache file: %s\n", cache.c_str());
  return 0;
}

// Where the model came from, or why the PPD gave none.
static void Explain(const char* file, const Configuration& configuration, bool loaded) {
  const CfgSettings& settings = configuration.settings;
  const std::string cache = Utf8(configuration.cache.GetName().c_str());
  // Meaningful only after the load has been tried, which is why Dump calls LoadModel before
  // Explain.
  const CacheLoadError unused = settings.GetRebuildReason();
  if (unused == CacheLoadError::kNone) {
    std::fprintf(stderr, "bidi-ppd: %s: read\n", cache.c_str());
  } else {
    std::fprintf(stderr, "bidi-ppd: %s: not used: %s\n", cache.c_str(), CacheLoadErrorText(unused));
  }
  if (loaded) return;
  const BuildError error = settings.GetBuildError();
  // A parse failure has a more exact cause of its own, added in brackets; other build errors have
  // just their text, and kNone prints nothing.
  if (error == BuildError::kParse) {
    std::fprintf(stderr, "bidi-ppd: %s: %s (%s)\n", file, BuildErrorText(error),
                 PPDParser::ParseErrorText(settings.GetParseFailure().error));
  } else if (error != BuildError::kNone) {
    std::fprintf(stderr, "bidi-ppd: %s: %s\n", file, BuildErrorText(error));
  }
}

static int Dump(const char* file, const std::u16string& path, bool json, bool verbose) {
  Configuration configuration(path);
  const bool loaded = LoadModel(configuration.settings);
  // Comes before the failure return, so --verbose gives its reasons for a failed load too. They go
  // to stderr and leave JSON on stdout intact.
  if (verbose) Explain(file, configuration, loaded);
  if (!loaded) return Fail(file, path);
  const std::string dump = DumpModel(configuration.settings, json);
  // A short write counts as a failure, so a script does not take a truncated dump for a whole one.
  return std::fwrite(dump.data(), 1, dump.size(), stdout) == dump.size() ? 0 : 1;
}

// Compile and dump: one readable file.
static int OneFile(const std::string& command, const std::string& file, bool json, bool verbose) {
  std::error_code error;
  std::ifstream readable(file, std::ios::binary);
  // Opening a directory as a stream can succeed on Linux, so the stream test alone would let a
  // folder through.
  if (!readable || std::filesystem::is_directory(file, error)) {
    std::fprintf(stderr, "bidi-ppd: %s: cannot read the file\n", file.c_str());
    return 1;
  }
  std::string why;
  const std::optional<std::u16string> path = WidePpdPath(file, why);
  if (!path) {
    std::fprintf(stderr, "bidi-ppd: %s: %s\n", file.c_str(), why.c_str());
    return 1;
  }
  // main has already refused other commands, so whatever is not "compile" here is "dump".
  return command == "compile" ? Compile(file.c_str(), *path)
                               : Dump(file.c_str(), *path, json, verbose);
}

static std::optional<unsigned> Jobs(const CommandWords& words, std::string& error) {
  const std::optional<std::string> text = words.Value("jobs");
  // hardware_concurrency() may return 0 when the number is unknown; max makes that one worker.
  if (!text) return std::max(1u, std::thread::hardware_concurrency());
  unsigned jobs = 0;
  const auto [end, failed] = std::from_chars(text->data(), text->data() + text->size(), jobs);
  // from_chars stops at the first character it cannot use, so the end has to be compared as well:
  // "8x" yields 8 but leaves "x" and is refused. "-1" fails because the type is unsigned, a number
  // too large for it sets failed, and 0 and 1025 fall outside the range.
  if (failed != std::errc() || end != text->data() + text->size() || jobs == 0 || jobs > 1024) {
    error = "bad number of jobs '" + *text + "' (1 to 1024)";
    return std::nullopt;
  }
  return jobs;
}

int main(int argc, char** argv) {
  std::string error;
  const std::optional<CommandWords> words = SplitCommandWords(argc, argv, kOptions, error);
  if (!words) return UsageError("bidi-ppd", error);
  // Help and version are answered before the operands are looked at, so they work without a
  // command.
  if (words->Has("help")) return std::fputs(kUsage, stdout) < 0 ? 1 : 0;
  if (words->Has("version")) return PrintVersion("bidi-ppd");
  std::vector<std::string> operands = words->AllOperands();
  if (operands.empty()) return UsageError("bidi-ppd", "no command");
  const std::string command = operands[0];
  // From here on operands holds just the paths.
  operands.erase(operands.begin());
  const bool json = words->Has("json");
  // Handled apart from the other two, as it takes many paths and is the one command that uses the
  // job count.
  if (command == "check") {
    std::optional<unsigned> jobs = Jobs(*words, error);
    if (!jobs) return UsageError("bidi-ppd", error);
    if (operands.empty()) return UsageError("bidi-ppd", "check needs a file or folder");
    return RunCheck({operands, *jobs, json});
  }
  if (command != "compile" && command != "dump") return UsageError("bidi-ppd", "unknown command '" + command + "'");
  // Options with no effect on a single file are usage errors, not silently ignored.
  if (words->Has("jobs")) return UsageError("bidi-ppd", "--jobs applies to check");
  if (json && command == "compile") return UsageError("bidi-ppd", "--json applies to dump and check");
  if (words->Has("verbose") && command != "dump")
    return UsageError("bidi-ppd", "--verbose applies to dump");
  if (operands.size() != 1) return UsageError("bidi-ppd", command + " takes one PPD file");
  return OneFile(command, operands[0], json, words->Has("verbose"));
}
