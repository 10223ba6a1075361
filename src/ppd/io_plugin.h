// Named byte sources and sinks of the PPD parser: the abstract plug-in every
// stream reads from, and the family that can make a sibling bound to another
// name (a PPD file, an included file, a resource of the extension module).
#ifndef BIDI_PPD_IO_PLUGIN_H
#define BIDI_PPD_IO_PLUGIN_H

#include <cstdint>
#include <memory>

namespace PPDParser {

/// Open modes of a plug-in.
constexpr int kOpenWrite = 0;      ///< create always; write
constexpr int kOpenRead = 1;       ///< open existing; read
constexpr int kOpenReadWrite = 2;  ///< open existing; read and write

/// One byte source or sink. Single-threaded.
class CBaseIOPlugIn {
 public:
  virtual ~CBaseIOPlugIn() = default;

  /// Opens the source in `mode` (kOpenWrite, kOpenRead or kOpenReadWrite).
  /// True when open. On any failure the plug-in closes itself and returns false.
  virtual bool Open(int mode) = 0;
  /// True when something was open and is now closed.
  virtual bool Close() = 0;
  /// Reads up to `count` bytes into `buffer`; returns the number read, 0 on
  /// failure or at the end of the source.
  virtual std::uint32_t Read(void* buffer, std::uint32_t count) = 0;
  /// Writes `count` bytes; returns the number written, 0 on failure.
  virtual std::uint32_t Write(const void* buffer, std::uint32_t count) = 0;
  /// Positions at `offset` bytes from the start. True on success.
  virtual bool Seek(std::uint32_t offset) = 0;
};

/// A plug-in that can make new plug-ins of its own kind for other names.
class CBaseFileIOPlugIn : public CBaseIOPlugIn {
 public:
  /// A new plug-in of the same kind bound to `name` (null: unbound) and, where
  /// the kind uses one, `language`; null when it cannot be made. Caller owns it.
  virtual std::unique_ptr<CBaseFileIOPlugIn> CreateFor(const char16_t* name,
                                                       std::uint16_t language) const = 0;
  /// Closes and frees what the plug-in owns; it is unbound afterwards.
  virtual void Cleanup() = 0;
};

}  // namespace PPDParser

#endif  // BIDI_PPD_IO_PLUGIN_H
