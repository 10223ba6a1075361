// File: a file opened for reading and/or writing through one descriptor,
// standing in for CreateFileW / ReadFile / WriteFile / SetFilePointer.
//
// Left out on purpose: the sharing modes of the original host (Linux has no
// mandatory sharing) and asynchronous I/O.
#ifndef BIDI_PLATFORM_FILE_H
#define BIDI_PLATFORM_FILE_H

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "platform/result.h"
#include "platform/unique_handle.h"

namespace platform {

/// How a file is opened.
enum class FileMode {
  kCreateWrite,  ///< create or truncate; write only (CREATE_ALWAYS, GENERIC_WRITE)
  kRead,         ///< existing file; read only (OPEN_EXISTING, GENERIC_READ)
  kReadWrite,    ///< existing file; read and write
};

class File {
 public:
  /// An invalid (closed) file.
  File() = default;

  /// Opens \p path (UTF-8) without waiting: only a regular file is opened.
  /// kNotFound for a missing file in the two "existing" modes (also a
  /// dangling symlink); kInvalidArgument for a directory, a FIFO, a device
  /// or a path with a NUL.
  static Result<File> Open(const std::string& path, FileMode mode);

  bool IsOpen() const { return fd_.valid(); }
  /// The file's size when it was opened (0 for a closed file).
  std::uint64_t SizeAtOpen() const { return size_at_open_; }

  /// Reads up to out.size() bytes, fewer only at the end of the file.
  /// 0 bytes with success means end of file.
  Result<std::size_t> Read(std::span<std::byte> out);
  /// Writes all of \p data or fails.
  Result<std::size_t> Write(std::span<const std::byte> data);
  /// Positions at \p offset bytes from the start.
  Status Seek(std::uint64_t offset);
  /// Closes; later calls fail with kInvalidArgument. Closing twice is harmless.
  void Close() {
    fd_.reset();
    size_at_open_ = 0;
  }

 private:
  File(UniqueFd fd, std::uint64_t size) : fd_(std::move(fd)), size_at_open_(size) {}
  UniqueFd fd_;
  std::uint64_t size_at_open_ = 0;
};

/// The modification time of \p path in seconds since 1970-01-01 UTC (stat).
Result<std::int64_t> ModificationTime(const std::string& path);

/// What tells one version of a file from another without reading it: a file
/// replaced, rewritten or touched gets another identity.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::uint64_t size = 0;
  std::int64_t modified_ns = 0;  ///< since 1970-01-01 UTC
  bool operator==(const FileIdentity&) const = default;
};

/// The identity of the file \p path names (stat, links followed).
Result<FileIdentity> IdentifyFile(const std::string& path);

}  // namespace platform

#endif  // BIDI_PLATFORM_FILE_H
