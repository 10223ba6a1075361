// Finding, creating and checking the runtime directory.
#include "platform/runtime_dir.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/unix.h"

namespace platform {

static std::string ConfiguredDirectory() {
  const char* explicit_dir = std::getenv("BIDI_RUNTIME_DIR");
  if (explicit_dir != nullptr && *explicit_dir != '\0') return explicit_dir;
  const char* xdg = std::getenv("XDG_RUNTIME_DIR");
  if (xdg != nullptr && *xdg != '\0') return std::string(xdg) + "/bidi";
  return "/tmp/bidi-" + std::to_string(::geteuid());
}

// What makes \p st (from lstat, so a symlink is seen as what it is and never
// followed) unfit to be the runtime directory; empty when it is fit.
static std::string Unfitness(const struct stat& st) {
  if (S_ISLNK(st.st_mode)) return "is a symlink";
  if (!S_ISDIR(st.st_mode)) return "is not a directory";
  if (st.st_uid != ::geteuid()) {
    return "belongs to user " + std::to_string(st.st_uid) + ", not to " +
           std::to_string(::geteuid());
  }
  if ((st.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
    char mode[8];
    std::snprintf(mode, sizeof mode, "%03o", static_cast<unsigned>(st.st_mode & 0777));
    return std::string("is open to group or others (mode ") + mode + ")";
  }
  return {};
}

// The checked runtime directory; on failure \p problem, when given, names
// the directory and says what is wrong with it.
static Result<std::string> CheckedDirectory(std::string* problem) {
  std::string path = ConfiguredDirectory();
  auto fail = [&](Error error, const std::string& what) -> Result<std::string> {
    if (problem != nullptr) *problem = "runtime directory " + path + " " + what;
    return error;
  };
  if (path.find('\0') != std::string::npos) return fail(Error::kInvalidArgument, "holds a NUL");
  // mkdir ignores the umask bits it cannot add, so 0700 can only get stricter.
  if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
    const int error = errno;
    return fail(ErrorFromErrno(error), std::string("cannot be created: ") + std::strerror(error));
  }
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) {
    const int error = errno;
    return fail(ErrorFromErrno(error), std::string("cannot be examined: ") + std::strerror(error));
  }
  if (std::string unfit = Unfitness(st); !unfit.empty()) return fail(Error::kUnsafe, unfit);
  return path;
}

Result<std::string> RuntimeDirectory() { return CheckedDirectory(nullptr); }

std::string RuntimeDirectoryProblem() {
  std::string problem;
  (void)CheckedDirectory(&problem);
  return problem;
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
