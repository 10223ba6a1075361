// Scratch files for the PPD tests: a fresh directory per test, files written
// byte for byte, and UTF-16 paths the plug-ins take.
#ifndef BIDI_TESTS_PPD_TEST_FILES_H
#define BIDI_TESTS_PPD_TEST_FILES_H

#include <filesystem>
#include <string>
#include <string_view>

namespace ppd_test {

/// A directory removed with everything in it when the object goes.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  /// Writes `bytes` to `relative` (directories created) and returns its full path.
  std::filesystem::path Write(const std::string& relative, std::string_view bytes) const;

 private:
  std::filesystem::path path_;
};

/// `path` as UTF-16 (the tests use ASCII paths).
std::u16string Wide(const std::filesystem::path& path);
/// `text` (ASCII or UTF-16 test text) as UTF-8 for failure messages.
std::string Narrow(std::u16string_view text);

/// The source tree's tests/fixtures/ppd directory.
std::filesystem::path FixtureDir();

}  // namespace ppd_test

#endif  // BIDI_TESTS_PPD_TEST_FILES_H
