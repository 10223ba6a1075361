// A fresh directory per test under the build tree, removed afterwards, for
// tests that need real PPD and cache files.
#ifndef BIDI_TESTS_CONFIG_TEMP_DIR_H
#define BIDI_TESTS_CONFIG_TEMP_DIR_H

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  /// The path of \p name inside the directory.
  std::filesystem::path Path(std::string_view name) const { return root_ / name; }
  /// The same as a wide path.
  std::u16string WidePath(std::string_view name) const;
  /// Writes \p text to \p name and returns its path.
  std::filesystem::path Write(std::string_view name, std::string_view text) const;
  /// The bytes of \p name.
  std::vector<uint8_t> Read(std::string_view name) const;
  /// Writes \p bytes to \p name.
  void WriteBytes(std::string_view name, const std::vector<uint8_t>& bytes) const;
  /// Names in the directory.
  std::vector<std::string> List() const;

 private:
  std::filesystem::path root_;
};

#endif  // BIDI_TESTS_CONFIG_TEMP_DIR_H
