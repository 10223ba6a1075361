// bidi-ppd: compiles a PPD into its configuration and cache file ("compile")
// and prints the option model ("dump", as text or with --json).
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "config/cfg_settings.h"
#include "config/cfg_settings_manager.h"
#include "foundation/str_util.h"
#include "model_printer.h"
#include "ppd/file_io_plugin.h"
#include "ppd/res_io_plugin.h"
#include "statement_place.h"
#include "store/little_endian.h"

static int Usage() {
  std::fprintf(stderr, "usage: bidi-ppd compile FILE.ppd\n       bidi-ppd dump FILE.ppd [--json]\n");
  return 2;
}

// The configuration of one PPD with the plug-ins it borrows.
struct Configuration {
  explicit Configuration(const std::u16string& path)
      : module(CompanionPath(path.c_str(), kModuleExtension)),
        resource(module.c_str(), kExtensionResourceType, nullptr, 0),
        cache(CompanionPath(path.c_str(), kCacheExtension).c_str()),
        settings(path.c_str(), nullptr, &cache, HasModule() ? kExtensionResourceName : nullptr,
                 HasModule() ? &resource : nullptr, nullptr) {}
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
  const std::optional<long> line = FindMalformedStatement(path);
  if (line) {
    std::fprintf(stderr, "bidi-ppd: %s:%ld: malformed statement\n", file, *line);
  } else {
    std::fprintf(stderr, "bidi-ppd: %s: not a usable PPD\n", file);
  }
  return 1;
}

static int Compile(const char* file, const std::u16string& path) {
  Configuration configuration(path);
  const auto start = std::chrono::steady_clock::now();
  if (configuration.settings.LoadFromPPD() == 0) return Fail(file, path);
  const bool saved = configuration.settings.SaveCache() == 1;
  const double elapsed =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  static const char* const kSlotNames[] = {"general",      "installable", "driver",      "user interface",
                                           "PS_ and DM_",  "extension user interface", "extension"};
  std::printf("%s: compiled in %.1f ms\n", file, elapsed);
  for (uint32_t slot = 0; slot < kFirstValueSlot; ++slot) {
    const std::span<const uint8_t> block = configuration.settings.GetBlock(slot);
    const uint32_t records = block.size() >= 14 ? LoadLE32(block.data() + 10) : 0;
    std::printf("  slot %u (%s keys): %u\n", slot, kSlotNames[slot], records);
  }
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

static int Dump(const char* file, const std::u16string& path, bool json) {
  Configuration configuration(path);
  if (!LoadModel(configuration.settings)) return Fail(file, path);
  const std::string dump = DumpModel(configuration.settings, json);
  return std::fwrite(dump.data(), 1, dump.size(), stdout) == dump.size() ? 0 : 1;
}

int main(int argc, char** argv) {
  if (argc < 3) return Usage();
  const bool json = argc == 4 && std::strcmp(argv[3], "--json") == 0;
  if (argc > 4 || (argc == 4 && !json)) return Usage();
  const char* file = argv[2];
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(file, error);
  std::ifstream readable(file, std::ios::binary);
  if (error || !readable || std::filesystem::is_directory(file, error)) {
    std::fprintf(stderr, "bidi-ppd: %s: cannot read the file\n", file);
    return 1;
  }
  StrUtil<char16_t, char> wide(65001);
  if (wide.Convert(absolute.c_str()) <= 0) {
    std::fprintf(stderr, "bidi-ppd: %s: the path is not UTF-8\n", file);
    return 1;
  }
  const std::u16string path(wide.Result());
  if (path.size() >= kMaxPpdPath) {
    std::fprintf(stderr, "bidi-ppd: %s: path too long\n", file);
    return 1;
  }
  if (std::strcmp(argv[1], "compile") == 0 && argc == 3) return Compile(file, path);
  if (std::strcmp(argv[1], "dump") == 0) return Dump(file, path, json);
  return Usage();
}
