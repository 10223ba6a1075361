// bidi-ppd: compiles a PPD into its configuration and cache file ("compile")
// and prints the option model ("dump", as text or with --json).
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "config/cfg_settings.h"
#include "config/cfg_settings_manager.h"
#include "foundation/str_util.h"
#include "model_printer.h"
#include "ppd/file_io_plugin.h"
#include "ppd/ppd_settings.h"
#include "ppd/res_io_plugin.h"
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

// The line on which a failed parse's statement begins, 0 when unknown.
static long ErrorLine(const std::u16string& path) {
  PPDParser::CPPDSettings document(nullptr);
  if (document.Parse(path.c_str(), nullptr) || document.GetErrorOffset() < 0) return 0;
  std::ifstream in(Utf8(document.GetErrorSource().c_str()), std::ios::binary);
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const size_t end = std::min<size_t>(text.size(), static_cast<size_t>(document.GetErrorOffset()));
  long line = 1;
  for (size_t at = 0; at < end; ++at) line += text[at] == '\n' ? 1 : 0;
  return line;
}

static int Fail(const char* file, const std::u16string& path) {
  const long line = ErrorLine(path);
  if (line > 0) {
    std::fprintf(stderr, "bidi-ppd: %s:%ld: malformed statement\n", file, line);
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
  if (configuration.settings.GetSettings() == nullptr) return Fail(file, path);
  const ModelCounts counts = CountModel(configuration.settings);
  std::printf("  keys: %zu\n  options: %zu\n  constraints after resolution: %zu\n", counts.keys,
              counts.options, counts.constraints);
  std::printf("  cache file: %s%s\n", Utf8(configuration.cache.GetName().c_str()).c_str(),
              saved ? "" : " (not written)");
  return saved ? 0 : 1;
}

static int Dump(const char* file, const std::u16string& path, bool json) {
  Configuration configuration(path);
  if (configuration.settings.GetSettings() == nullptr) return Fail(file, path);
  PrintModel(configuration.settings, json, stdout);
  return 0;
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
