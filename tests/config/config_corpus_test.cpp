// Compiles every PPD of Debian's driver packages (extracted by the
// ppd_corpus_extract fixture) into a configuration and its cache file. A
// file that parses must compile, and its cache file must load, with the PPD
// out of reach, to the same blocks and the same dump as the fresh compile.
// A file with a malformed statement (tallied in expect.tsv apart from the
// parser) must give no configuration and no cache file, and bidi-ppd must
// place the statement on the tallied line. Files are checked in parallel.
// BIDI_PPD_CORPUS_STRIDE=n checks every n-th file only.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "config/cfg_settings.h"
#include "model_printer.h"
#include "ppd/file_io_plugin.h"
#include "statement_place.h"
#include "support/scratch_dir.h"
#include "support/source_tree.h"

using bidi::test::ScratchDir;
using bidi::test::Wide;

namespace {

struct CorpusFile {
  std::string name;
  long bad_line = 0;  // 0: parses
};

std::filesystem::path CorpusDir() { return bidi::test::BuildPath("ppd-corpus"); }

std::vector<CorpusFile> LoadCorpus() {
  size_t stride = 1;
  if (const char* value = std::getenv("BIDI_PPD_CORPUS_STRIDE")) stride = std::max(1, std::atoi(value));
  std::ifstream in(CorpusDir() / "expect.tsv");
  std::vector<CorpusFile> files;
  std::string line;
  std::getline(in, line);  // the stamp of the script that wrote it
  for (size_t i = 0; std::getline(in, line); ++i) {
    if (i % stride != 0) continue;
    std::istringstream fields(line);
    CorpusFile file;
    std::getline(fields, file.name, '\t');
    fields >> file.bad_line;
    files.push_back(file);
  }
  return files;
}

// The first line where two dumps differ, for the failure message.
std::string FirstDifference(const std::string& expected, const std::string& actual) {
  const auto [at_expected, at_actual] = std::mismatch(expected.begin(), expected.end(), actual.begin(), actual.end());
  const auto line_of = [](const std::string& text, std::string::const_iterator at) {
    const size_t begin = text.rfind('\n', static_cast<size_t>(at - text.begin()));
    const size_t from = begin == std::string::npos ? 0 : begin + 1;
    return text.substr(from, text.find('\n', from) - from);
  };
  return "fresh \"" + line_of(expected, at_expected) + "\", cached \"" + line_of(actual, at_actual) + "\"";
}

// "w<number><extension>", appended piece by piece: g++ 12 at -O3 warns
// falsely (-Wrestrict) on a literal plus a temporary string.
std::string Name(int number, const char* extension) {
  std::string name = "w";
  name += std::to_string(number);
  name += extension;
  return name;
}

// One worker's cache file and the empty stand-in for the PPD that proves a
// reload comes from the cache file alone.
class Worker {
 public:
  Worker(const ScratchDir& dir, int number)
      : cache_path_(dir.Path(Name(number, ".PBJ"))),
        stand_in_(dir.Path(Name(number, ".ppd"))),
        cache_(Wide(cache_path_).c_str()) {}

  // What is wrong with \p file; empty when nothing.
  std::string Check(const CorpusFile& file) {
    try {
      std::filesystem::remove(cache_path_);
      const std::filesystem::path ppd = CorpusDir() / file.name;
      return file.bad_line != 0 ? CheckMalformed(ppd, file.bad_line) : CheckCompiles(ppd);
    } catch (const std::filesystem::filesystem_error& error) {
      return error.what();
    }
  }

 private:
  std::string CheckCompiles(const std::filesystem::path& ppd) {
    CfgSettings fresh(Wide(ppd).c_str(), nullptr, &cache_, nullptr, nullptr, nullptr);
    if (fresh.LoadFromPPD() != 1) return "does not compile";
    if (fresh.SaveCache() != 1) return "the cache file is not written";
    if (!LoadModel(fresh)) return "the compiled model does not load";
    const std::string expected = DumpModel(fresh, false);

    // The stand-in has the PPD's time, so the cache file is current for it,
    // but it holds no statement: anything not read from the cache fails.
    std::ofstream(stand_in_, std::ios::trunc).close();
    std::filesystem::last_write_time(stand_in_, std::filesystem::last_write_time(ppd));
    CfgSettings cached(Wide(stand_in_).c_str(), nullptr, &cache_, nullptr, nullptr, nullptr);
    if (!LoadModel(cached)) return "the cache file does not load";
    for (uint32_t slot = 0; slot < kBlockSlotCount; ++slot) {
      if (cached.GetBlock(slot).empty()) cached.LoadBlock(slot);
      const std::span<const uint8_t> want = fresh.GetBlock(slot);
      const std::span<const uint8_t> got = cached.GetBlock(slot);
      if (!std::equal(want.begin(), want.end(), got.begin(), got.end())) {
        return "slot " + std::to_string(slot) + " reloads with other bytes";
      }
    }
    if (cached.GetCodePage() != fresh.GetCodePage() || cached.GetLocaleId() != fresh.GetLocaleId() ||
        cached.GetLanguageSlot() != fresh.GetLanguageSlot()) {
      return "the cache header does not restore the language";
    }
    const std::string actual = DumpModel(cached, false);
    if (actual != expected) return "the dump from the cache differs: " + FirstDifference(expected, actual);
    return {};
  }

  std::string CheckMalformed(const std::filesystem::path& ppd, long bad_line) {
    CfgSettings configuration(Wide(ppd).c_str(), nullptr, &cache_, nullptr, nullptr, nullptr);
    if (configuration.GetSettings() != nullptr) return "loads despite its malformed statement";
    if (std::filesystem::exists(cache_path_)) return "a cache file is written for it";
    const std::optional<long> line = FindMalformedStatement(Wide(ppd));
    if (line != bad_line) {
      return "the malformed statement is not placed on line " + std::to_string(bad_line) +
             (line ? " but on " + std::to_string(*line) : "");
    }
    return {};
  }

  std::filesystem::path cache_path_;
  std::filesystem::path stand_in_;
  PPDParser::CFileIOPlugIn cache_;
};

TEST(ConfigCorpus, EveryFileCompilesAndReloadsFromItsCacheFile) {
  const std::vector<CorpusFile> files = LoadCorpus();
  ASSERT_FALSE(files.empty()) << "no corpus in " << CorpusDir();
  const auto start = std::chrono::steady_clock::now();
  ScratchDir dir;
  std::vector<std::string> problems(files.size());
  std::atomic<size_t> next{0};
  const unsigned workers = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
  std::vector<std::thread> threads;
  for (unsigned number = 0; number < workers; ++number) {
    threads.emplace_back([&, number] {
      Worker worker(dir, static_cast<int>(number));
      for (size_t i = next++; i < files.size(); i = next++) problems[i] = worker.Check(files[i]);
    });
  }
  for (std::thread& thread : threads) thread.join();

  size_t failed = 0;
  for (size_t i = 0; i < files.size(); ++i) {
    if (problems[i].empty()) continue;
    if (++failed <= 20) ADD_FAILURE() << files[i].name << ": " << problems[i];
  }
  EXPECT_EQ(failed, 0u) << "files with a problem (the first 20 shown)";
  const auto malformed = std::count_if(files.begin(), files.end(), [](const CorpusFile& f) { return f.bad_line != 0; });
  std::printf("%zu files, %td malformed, %u threads, %.1f s\n", files.size(), malformed, workers,
              std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
}

}  // namespace
