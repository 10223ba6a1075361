// PPDs read whole into memory, plain or gzip-compressed, and their plug-in.
#include "ppd_bytes.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "ppd/file_io_plugin.h"

// Reads a PPD into one string and serves it to the parser as if it were a file. The plug-in first
// made is unbound and cannot be opened; CreateFor hands out bound copies that share the bytes,
// each with its own position.
std::optional<std::string> ReadPpdBytes(const std::filesystem::path& file, std::string& error) {
  // gzread passes data that is not gzip through unchanged.
  gzFile in = gzopen(file.c_str(), "rb");
  if (in == nullptr) {
    error = "cannot read the file";
    return std::nullopt;
  }
  std::string bytes;
  char chunk[65536];
  int got = 0;
  while ((got = gzread(in, chunk, sizeof chunk)) > 0) {
    // Tested before appending, so memory stays bounded however far a small file expands; exactly
    // kMaxPpdBytes is still accepted.
    if (bytes.size() + static_cast<std::size_t>(got) > kMaxPpdBytes) {
      gzclose(in);
      error = "larger than " + std::to_string(kMaxPpdBytes >> 20) + " MiB";
      return std::nullopt;
    }
    bytes.append(chunk, static_cast<std::size_t>(got));
  }
  // A stream cut short ends without an error from gzread, but gzerror tells.
  int code = Z_OK;
  const char* message = gzerror(in, &code);
  // Copied because the message belongs to the stream and is gone after gzclose.
  std::string why = message != nullptr ? message : "";
  why.erase(0, why.rfind(": ") == std::string::npos ? 0 : why.rfind(": ") + 2);  // drop the path
  gzclose(in);
  if (got < 0 || (code != Z_OK && code != Z_STREAM_END)) {
    error = code == Z_ERRNO ? "cannot read the file" : "corrupt compressed data (" + why + ")";
    return std::nullopt;
  }
  return bytes;
}

bool PpdBytesPlugIn::Open(int mode) {
  open_ = bound_ && mode == PPDParser::kOpenRead && !open_;
  at_ = 0;
  return open_;
}

bool PpdBytesPlugIn::Close() {
  const bool was_open = open_;
  open_ = false;
  return was_open;
}

std::uint32_t PpdBytesPlugIn::Read(void* buffer, std::uint32_t count) {
  if (!open_ || buffer == nullptr) return 0;
  // Cut to what is left, so a read at the end returns 0.
  const std::size_t take = std::min<std::size_t>(count, bytes_->size() - at_);
  std::memcpy(buffer, bytes_->data() + at_, take);
  at_ += take;
  return static_cast<std::uint32_t>(take);
}

bool PpdBytesPlugIn::Seek(std::uint32_t offset) {
  // An offset equal to the size is allowed and leaves nothing to read.
  if (!open_ || offset > bytes_->size()) return false;
  at_ = offset;
  return true;
}

std::unique_ptr<PPDParser::CBaseFileIOPlugIn> PpdBytesPlugIn::CreateFor(const char16_t* name,
                                                                        std::uint16_t) const {
  // A null name falls through to an unbound copy.
  if (name != nullptr && name != name_) return std::make_unique<PPDParser::CFileIOPlugIn>(name);
  return std::make_unique<PpdBytesPlugIn>(name_, bytes_, name != nullptr);
}
