// POSIX file access of the simulated device library.
#include "sim_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace vxsim {

// Wraps POSIX open, read, write and close so that each descriptor has one owner and interrupted
// transfers are retried. OpenLog hands out an owner that AppendLine only borrows, while CopyFileTo
// holds two owners and streams between them through CopyContents. Both writing paths end in
// WriteAll, which resumes after a partial write at the first byte not yet taken.
FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept {
  if (this != &other) {
    if (valid()) ::close(fd_);
    fd_ = other.release();
  }
  return *this;
}

FileDescriptor::~FileDescriptor() {
  if (valid()) ::close(fd_);
}

int FileDescriptor::release() {
  const int fd = fd_;
  fd_ = -1;
  return fd;
}

FileDescriptor OpenLog(const std::string& path) {
  return FileDescriptor(::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600));
}

static bool WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(fd, data, size);
    if (written < 0 && errno == EINTR) continue;
    // Zero counts as failure too: retrying a write that makes no progress could loop forever.
    if (written <= 0) return false;
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

void AppendLine(const FileDescriptor& log, std::string_view line) {
  if (!log.valid()) return;
  std::string text(line);
  text += '\n';
  // The log is a test aid; a failed write only loses the line.
  (void)WriteAll(log.get(), text.data(), text.size());
}

static bool CopyContents(int from, int to) {
  char buffer[65536];
  for (;;) {
    const ssize_t got = ::read(from, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    if (got == 0) return true;
    if (!WriteAll(to, buffer, static_cast<std::size_t>(got))) return false;
  }
}

bool CopyFileTo(const std::string& from, const std::string& to) {
  FileDescriptor source(::open(from.c_str(), O_RDONLY | O_CLOEXEC));
  if (!source.valid()) return false;
  FileDescriptor target(::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
  if (!target.valid()) return false;
  const bool copied = CopyContents(source.get(), target.get());
  // Closing by hand exposes an error the destructor would drop, and release() empties the owner
  // first, so the descriptor is not closed twice.
  const bool closed = ::close(target.release()) == 0;
  if (copied && closed) return true;
  ::unlink(to.c_str());
  return false;
}

}  // namespace vxsim
