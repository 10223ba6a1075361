// A PPD read whole into memory, plain or gzip-compressed, and the plug-in
// the parser reads it through, so a compressed PPD compiles without a file
// of its own and nothing is written next to it.
#ifndef BIDI_TOOLS_BIDI_PPD_PPD_BYTES_H
#define BIDI_TOOLS_BIDI_PPD_PPD_BYTES_H

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "ppd/io_plugin.h"

/// Larger PPDs (after decompression) are refused.
inline constexpr std::size_t kMaxPpdBytes = 64u << 20;

/// The bytes of \p file, decompressed when it is gzip data; nullopt with
/// \p error when it cannot be read, is corrupt or exceeds kMaxPpdBytes.
std::optional<std::string> ReadPpdBytes(const std::filesystem::path& file, std::string& error);

/// Serves \p bytes under the PPD's \p name; other names (included files)
/// are read from disk.
class PpdBytesPlugIn : public PPDParser::CBaseFileIOPlugIn {
 public:
  PpdBytesPlugIn(std::u16string name, std::shared_ptr<const std::string> bytes, bool bound = false)
      : name_(std::move(name)), bytes_(std::move(bytes)), bound_(bound) {}

  bool Open(int mode) override;
  bool Close() override;
  std::uint32_t Read(void* buffer, std::uint32_t count) override;
  std::uint32_t Write(const void*, std::uint32_t) override { return 0; }
  bool Seek(std::uint32_t offset) override;
  std::unique_ptr<PPDParser::CBaseFileIOPlugIn> CreateFor(const char16_t* name,
                                                          std::uint16_t language) const override;
  void Cleanup() override { Close(); }

 private:
  std::u16string name_;
  std::shared_ptr<const std::string> bytes_;
  bool bound_;
  bool open_ = false;
  std::size_t at_ = 0;
};

#endif  // BIDI_TOOLS_BIDI_PPD_PPD_BYTES_H
