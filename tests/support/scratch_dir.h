// Scratch files for tests: a fresh private directory per test, removed with
// everything in it when the object goes, and the reads and writes tests make
// in it.
#ifndef BIDI_TESTS_SUPPORT_SCRATCH_DIR_H
#define BIDI_TESTS_SUPPORT_SCRATCH_DIR_H

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace bidi::test {

class ScratchDir {
 public:
  /// Makes TMPDIR/\p prefix-XXXXXX, mode 0700; failing to is a test failure.
  explicit ScratchDir(std::string_view prefix = "bidi-test");
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  /// The path of \p relative inside the directory.
  std::filesystem::path Path(std::string_view relative) const { return path_ / relative; }
  /// The same as a UTF-16 path.
  std::u16string WidePath(std::string_view relative) const;
  /// Writes \p bytes to \p relative (directories made); its path.
  std::filesystem::path Write(std::string_view relative, std::string_view bytes) const;
  void WriteBytes(std::string_view relative, const std::vector<std::uint8_t>& bytes) const;
  /// The bytes of \p relative; empty when it cannot be read.
  std::vector<std::uint8_t> Read(std::string_view relative) const;
  /// Copies \p source to \p relative (directories made, a former copy
  /// replaced); its path. Failing to is a test failure.
  std::filesystem::path Copy(const std::filesystem::path& source, std::string_view relative) const;
  /// Names directly in the directory, sorted.
  std::vector<std::string> List() const;
  /// Points this process's BIDI_RUNTIME_DIR, which children inherit, at the
  /// directory itself or at \p relative inside it, made private (0700); its path.
  std::filesystem::path UseAsRuntimeDir(std::string_view relative = {}) const;

 private:
  std::filesystem::path path_;
};

/// \p path as UTF-16 (test paths are ASCII).
std::u16string Wide(const std::filesystem::path& path);
/// The whole text of a file; empty when it cannot be read.
std::string ReadFile(const std::filesystem::path& path);

}  // namespace bidi::test

#endif  // BIDI_TESTS_SUPPORT_SCRATCH_DIR_H
