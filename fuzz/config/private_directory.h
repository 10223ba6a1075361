// A scratch directory of the process's own, removed at exit: a fuzz run and
// the replay tests may run at once and must not rewrite each other's files.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

class PrivateDirectory {
 public:
  explicit PrivateDirectory(const char* name) {
    std::string pattern = (std::filesystem::temp_directory_path() / name).string();
    pattern += ".XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) ::abort();
    path_ = pattern;
  }
  ~PrivateDirectory() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  PrivateDirectory(const PrivateDirectory&) = delete;
  PrivateDirectory& operator=(const PrivateDirectory&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};
