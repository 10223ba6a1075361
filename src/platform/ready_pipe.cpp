// Taking the ready pipe a detached start handed over.
#include "platform/ready_pipe.h"

#include <charconv>
#include <cstdlib>
#include <string>

#include "platform/unix.h"

namespace platform {

UniqueFd TakeReadyPipe() {
  const char* set = std::getenv(kReadyPipeVariable);
  const std::string text = set != nullptr ? set : "";
  ::unsetenv(kReadyPipeVariable);
  int fd = -1;
  const char* end = text.data() + text.size();
  auto [stop, error] = std::from_chars(text.data(), end, fd);
  if (text.empty() || error != std::errc() || stop != end || fd <= STDERR_FILENO) return {};
  // Only a pipe's write end is taken: a stale or forged number must not
  // close a descriptor that serves something else.
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISFIFO(st.st_mode)) return {};
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || (flags & O_ACCMODE) != O_WRONLY) return {};
  if (::fcntl(fd, F_SETFD, FD_CLOEXEC) != 0) return {};
  return UniqueFd(fd);
}

}  // namespace platform
