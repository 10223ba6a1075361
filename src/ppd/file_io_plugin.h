// The IO plug-in for files on disk: PPD files, included files and the
// configuration's cache file.
#ifndef BIDI_PPD_FILE_IO_PLUGIN_H
#define BIDI_PPD_FILE_IO_PLUGIN_H

#include <cstdint>
#include <memory>
#include <string>

#include "platform/file.h"
#include "ppd/io_plugin.h"

namespace PPDParser {

/// Names of this many UTF-16 units or more are refused.
constexpr std::size_t kMaxFileNameUnits = 260;

/// A file named by a UTF-16 path. Single-threaded.
class CFileIOPlugIn : public CBaseFileIOPlugIn {
 public:
  /// Unbound: Open fails until a name is set.
  CFileIOPlugIn() = default;
  /// Bound to `name` (see Setup).
  explicit CFileIOPlugIn(const char16_t* name);
  ~CFileIOPlugIn() override;

  /// Modes 0-2, only with a name and no file open. Any failure, opening an
  /// open plug-in included, closes it and returns false.
  bool Open(int mode) override;
  bool Close() override;
  std::uint32_t Read(void* buffer, std::uint32_t count) override;
  std::uint32_t Write(const void* buffer, std::uint32_t count) override;
  bool Seek(std::uint32_t offset) override;

  /// A new file plug-in for `name`; `language` is not used.
  std::unique_ptr<CBaseFileIOPlugIn> CreateFor(const char16_t* name, std::uint16_t language) const override;
  void Cleanup() override;

  /// Closes and binds the plug-in to `name`; null, empty and names of
  /// kMaxFileNameUnits units or more leave it unbound.
  void Setup(const char16_t* name);
  /// The open file's size when it was opened; 0 when none is open.
  std::uint64_t GetOpenedSize() const { return m_file.SizeAtOpen(); }
  /// The bound name; empty when unbound.
  const std::u16string& GetName() const { return m_strName; }

 private:
  std::u16string m_strName;
  platform::File m_file;
};

}  // namespace PPDParser

#endif  // BIDI_PPD_FILE_IO_PLUGIN_H
