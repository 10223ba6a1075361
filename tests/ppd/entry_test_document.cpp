// Parsing test documents through a scratch file.
#include "entry_test_document.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace entry_test {

std::unique_ptr<PPDParser::CPPDSettings> ParseDocument(const std::string& text) {
  static int counter = 0;
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() /
      ("bidi_entry_" + std::to_string(getpid()) + "_" + std::to_string(++counter) + ".ppd");
  std::ofstream(path, std::ios::binary) << text;
  auto document = std::make_unique<PPDParser::CPPDSettings>(nullptr);
  const std::string narrow = path.string();
  const std::u16string wide(narrow.begin(), narrow.end());
  EXPECT_TRUE(document->Parse(wide.c_str(), nullptr));
  std::filesystem::remove(path);
  document->BuildEntries();
  return document;
}

}  // namespace entry_test
