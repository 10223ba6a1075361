#include "test_files.h"

#include <cstdlib>
#include <fstream>
#include <random>
#include <stdexcept>

namespace ppd_test {

ScratchDir::ScratchDir() {
  std::random_device random;
  path_ = std::filesystem::temp_directory_path() / ("ppd_test_" + std::to_string(random()));
  std::filesystem::create_directories(path_);
}

ScratchDir::~ScratchDir() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::filesystem::path ScratchDir::Write(const std::string& relative, std::string_view bytes) const {
  std::filesystem::path file = path_ / relative;
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return file;
}

std::u16string Wide(const std::filesystem::path& path) {
  std::string text = path.string();
  return std::u16string(text.begin(), text.end());
}

std::string Narrow(std::u16string_view text) {
  std::string out;
  for (char16_t c : text) {
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else {
      out += "\\u" + std::to_string(static_cast<unsigned>(c));
    }
  }
  return out;
}

std::filesystem::path FixtureDir() {
  const char* source = std::getenv("BIDI_SOURCE_DIR");
  return std::filesystem::path(source != nullptr ? source : ".") / "tests" / "fixtures" / "ppd";
}

}  // namespace ppd_test
