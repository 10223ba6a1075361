// Files opened through one descriptor: open modes, reads, writes, seeks.
#include "platform/file.h"

#include "platform/unix.h"

namespace platform {

// Opens regular files by path and moves bytes through the descriptor each File owns. Open hands
// out a blocking descriptor already checked with fstat, so Read and Write can loop until the span
// is done, the file ends or a call fails. Paths holding a NUL are refused before a system call,
// because c_str() would cut them short and name another file.
static bool HasNul(const std::string& path) { return path.find('\0') != std::string::npos; }

Result<File> File::Open(const std::string& path, FileMode mode) {
  if (path.empty() || HasNul(path)) return Error::kInvalidArgument;
  // Non-blocking, so that a FIFO cannot hold the open forever, and never a
  // controlling terminal; only regular files pass the check after it (a
  // device might never end).
  int flags = O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
  switch (mode) {
    case FileMode::kCreateWrite:
      flags |= O_WRONLY | O_CREAT | O_TRUNC;
      break;
    case FileMode::kRead:
      flags |= O_RDONLY;
      break;
    case FileMode::kReadWrite:
      flags |= O_RDWR;
      break;
  }
  UniqueFd fd(::open(path.c_str(), flags, 0666));
  // ENXIO: a FIFO opened for writing that nobody reads, or a missing device.
  if (!fd) return errno == ENXIO ? Error::kInvalidArgument : LastError();
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) return LastError();
  if (!S_ISREG(st.st_mode)) return Error::kInvalidArgument;
  // O_NONBLOCK was wanted only for the open itself. Reading the flags first and clearing that one
  // bit keeps the others as they are.
  const int status_flags = ::fcntl(fd.get(), F_GETFL);
  if (status_flags < 0 || ::fcntl(fd.get(), F_SETFL, status_flags & ~O_NONBLOCK) != 0) {
    return LastError();
  }
  return File(std::move(fd), static_cast<std::uint64_t>(st.st_size));
}

// An empty span returns 0 without a system call, so 0 means end of file only when there was room
// to read into.
Result<std::size_t> File::Read(std::span<std::byte> out) {
  if (!fd_) return Error::kInvalidArgument;
  std::size_t done = 0;
  while (done < out.size()) {
    ssize_t n = ::read(fd_.get(), out.data() + done, out.size() - done);
    if (n < 0 && errno == EINTR) continue;
    // Bytes already read are not reported, though the file position has moved past them.
    if (n < 0) return LastError();
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return done;
}

Result<std::size_t> File::Write(std::span<const std::byte> data) {
  if (!fd_) return Error::kInvalidArgument;
  std::size_t done = 0;
  while (done < data.size()) {
    ssize_t n = ::write(fd_.get(), data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return LastError();
    done += static_cast<std::size_t>(n);
  }
  return done;
}

Status File::Seek(std::uint64_t offset) {
  if (!fd_) return Error::kInvalidArgument;
  // off_t is signed, so a larger offset could turn negative in the cast.
  if (offset > static_cast<std::uint64_t>(INT64_MAX)) return Error::kInvalidArgument;
  if (::lseek(fd_.get(), static_cast<off_t>(offset), SEEK_SET) < 0) return LastError();
  return Status();
}

Result<std::int64_t> ModificationTime(const std::string& path) {
  if (path.empty() || HasNul(path)) return Error::kInvalidArgument;
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return LastError();
  return static_cast<std::int64_t>(st.st_mtime);
}

Result<FileIdentity> IdentifyFile(const std::string& path) {
  if (path.empty() || HasNul(path)) return Error::kInvalidArgument;
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return LastError();
  // Seconds and nanoseconds join into one count: 2 s and 5 ns give 2000000005.
  return FileIdentity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
                      static_cast<std::uint64_t>(st.st_size),
                      static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

}  // namespace platform
