// File helpers of the simulated device library: an owned descriptor, the call
// log and the PPD copy.
#ifndef DEVICES_SIM_SIM_FILE_H
#define DEVICES_SIM_SIM_FILE_H

#include <string>
#include <string_view>

namespace vxsim {

/// Owns one file descriptor; -1 means none.
class FileDescriptor {
 public:
  FileDescriptor() = default;
  explicit FileDescriptor(int fd) : fd_(fd) {}
  FileDescriptor(FileDescriptor&& other) noexcept : fd_(other.release()) {}
  FileDescriptor& operator=(FileDescriptor&& other) noexcept;
  ~FileDescriptor();

  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  int release();

 private:
  int fd_ = -1;
};

/// Opens `path` for appending (created with mode 0600). Invalid on failure.
FileDescriptor OpenLog(const std::string& path);

/// Appends one line in a single write, so lines of concurrent calls never mix.
void AppendLine(const FileDescriptor& log, std::string_view line);

/// Copies the file `from` to `to` (created with mode 0644 or truncated).
/// \return false on any error; a partly written target is removed.
[[nodiscard]] bool CopyFileTo(const std::string& from, const std::string& to);

}  // namespace vxsim

#endif  // DEVICES_SIM_SIM_FILE_H
