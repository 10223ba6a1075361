/*
 * Gives a test its own directory on disk, named from two random draws so that tests running at
 * once are unlikely to share one. The constructor creates it and the destructor deletes it with
 * its contents; in between, the helpers resolve bare names against that root. Paths handed out are
 * useful only while the object lives.
 */
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <random>

TempDir::TempDir() {
  const char* base = std::getenv("BIDI_BINARY_DIR");
  std::random_device random;
  // Appended piece by piece: g++ 12 at -O3 warns falsely (-Wrestrict) on a
  // literal plus a temporary string.
  std::string name = "t";
  name += std::to_string(random());
  name += std::to_string(random());
  root_ = std::filesystem::path(base != nullptr ? base : testing::TempDir()) / "config-tests" / name;
  std::filesystem::create_directories(root_);
}

TempDir::~TempDir() {
  // With an error code, a failed removal is ignored instead of throwing out of the destructor.
  std::error_code error;
  std::filesystem::remove_all(root_, error);
}

std::u16string TempDir::WidePath(std::string_view name) const {
  // Each byte becomes one unit, which gives the same path only for ASCII names.
  const std::string path = Path(name).string();
  return std::u16string(path.begin(), path.end());
}

std::filesystem::path TempDir::Write(std::string_view name, std::string_view text) const {
  // The temporary stream closes at the end of this statement, so the file is complete before its
  // path is returned.
  std::ofstream(Path(name), std::ios::binary) << text;
  return Path(name);
}

std::vector<uint8_t> TempDir::Read(std::string_view name) const {
  std::ifstream in(Path(name), std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void TempDir::WriteBytes(std::string_view name, const std::vector<uint8_t>& bytes) const {
  std::ofstream(Path(name), std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::string> TempDir::List() const {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(root_)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}
