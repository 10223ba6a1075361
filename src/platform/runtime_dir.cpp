#include "platform/runtime_dir.h"

#include <algorithm>
#include <cstdlib>

#include "platform/unix.h"

namespace platform {

static std::string ConfiguredDirectory() {
  const char* explicit_dir = std::getenv("BIDI_RUNTIME_DIR");
  if (explicit_dir != nullptr && *explicit_dir != '\0') return explicit_dir;
  const char* xdg = std::getenv("XDG_RUNTIME_DIR");
  if (xdg != nullptr && *xdg != '\0') return std::string(xdg) + "/bidi";
  return "/tmp/bidi-" + std::to_string(::geteuid());
}

// lstat, so a symlink is seen as what it is and never followed.
static Status CheckOurs(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return LastError();
  if (!S_ISDIR(st.st_mode)) return Error::kUnsafe;
  if (st.st_uid != ::geteuid()) return Error::kUnsafe;
  if ((st.st_mode & (S_IRWXG | S_IRWXO)) != 0) return Error::kUnsafe;
  return Status();
}

Result<std::string> RuntimeDirectory() {
  std::string path = ConfiguredDirectory();
  if (path.find('\0') != std::string::npos) return Error::kInvalidArgument;
  // mkdir ignores the umask bits it cannot add, so 0700 can only get stricter.
  if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return LastError();
  Status status = CheckOurs(path);
  if (!status) return status.error();
  return path;
}

Result<std::string> RuntimeObjectPath(std::string_view name, std::string_view suffix) {
  constexpr std::size_t kMaxFileName = 255;
  if (name.empty() || name.find('\0') != std::string_view::npos ||
      suffix.find('\0') != std::string_view::npos || suffix.find('/') != std::string_view::npos ||
      name.size() + suffix.size() > kMaxFileName) {
    return Error::kInvalidArgument;
  }
  Result<std::string> dir = RuntimeDirectory();
  if (!dir) return dir.error();
  std::string file(name);
  std::replace(file.begin(), file.end(), '/', '_');
  // "." and ".." would name the directory itself or its parent.
  if (suffix.empty() && (file == "." || file == "..")) return Error::kInvalidArgument;
  return *dir + "/" + file + std::string(suffix);
}

}  // namespace platform
