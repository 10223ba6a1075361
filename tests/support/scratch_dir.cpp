// Scratch directories of the tests and the file reads and writes made in them.
#include "support/scratch_dir.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>

namespace bidi::test {

namespace fs = std::filesystem;

// Gives a test a private directory and the file operations it makes there. The constructor lets
// mkdtemp fill in the pattern and keeps the resulting path; the other members resolve relative
// names against it, and the destructor deletes the tree. Write and Copy make parent directories
// first, so a nested name needs no preparation. UseAsRuntimeDir also changes the environment of
// the whole process, and that setting outlasts the object.
ScratchDir::ScratchDir(std::string_view prefix) {
  std::string pattern = (fs::temp_directory_path() / prefix).string();
  pattern += "-XXXXXX";
  // mkdtemp makes it 0700, as a runtime directory inside it must be.
  if (mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "cannot make " << pattern;
  path_ = pattern;
}

ScratchDir::~ScratchDir() {
  std::error_code ignored;
  // The error_code overload keeps a failed removal from throwing out of a destructor.
  fs::remove_all(path_, ignored);
}

std::u16string ScratchDir::WidePath(std::string_view relative) const { return Wide(Path(relative)); }

fs::path ScratchDir::Write(std::string_view relative, std::string_view bytes) const {
  const fs::path file = Path(relative);
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return file;
}

void ScratchDir::WriteBytes(std::string_view relative, const std::vector<std::uint8_t>& bytes) const {
  Write(relative, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::vector<std::uint8_t> ScratchDir::Read(std::string_view relative) const {
  std::ifstream in(Path(relative), std::ios::binary);
  // The stream iterators copy raw bytes without skipping whitespace; a file that did not open
  // yields an empty vector.
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

fs::path ScratchDir::Copy(const fs::path& source, std::string_view relative) const {
  const fs::path target = Path(relative);
  fs::create_directories(target.parent_path());
  std::error_code error;
  fs::copy_file(source, target, fs::copy_options::overwrite_existing, error);
  if (error) ADD_FAILURE() << "cannot copy " << source << ": " << error.message();
  return target;
}

std::vector<std::string> ScratchDir::List() const {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(path_)) names.push_back(entry.path().filename());
  // Directory iteration has no specified order, so sorting is what lets tests compare whole lists.
  std::sort(names.begin(), names.end());
  return names;
}

fs::path ScratchDir::UseAsRuntimeDir(std::string_view relative) const {
  const fs::path dir = relative.empty() ? path_ : Path(relative);
  std::error_code error;
  fs::create_directories(dir, error);
  // create_directories leaves the mode to the umask and an existing directory as it was, so 0700
  // is set explicitly.
  fs::permissions(dir, fs::perms::owner_all, error);
  if (error) ADD_FAILURE() << "cannot make " << dir << ": " << error.message();
  setenv("BIDI_RUNTIME_DIR", dir.c_str(), 1);
  return dir;
}

std::u16string Wide(const fs::path& path) {
  const std::string text = path.string();
  // Widens char by char with no UTF-8 decoding, which is right only for ASCII.
  return std::u16string(text.begin(), text.end());
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace bidi::test
