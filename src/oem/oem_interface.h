// COEMInterface: the entry points resolved from a loaded OEM plug-in, and the
// lookup of one named value in the plug-in's encryption data (the DES key of
// encrypted job code comes from there).
#pragma once

#include <cstddef>
#include <cstdint>

#include "oem/oem_plugin_abi.h"
#include "platform/module.h"

/// Most entries and longest value (in units) accepted from a plug-in's
/// encryption data; a plug-in reporting more is treated as having none.
inline constexpr std::uint32_t kMaxOEMEntries = 256;
inline constexpr std::uint32_t kMaxOEMValueLength = 4096;

/// Entry points of one plug-in. It does not own the module, which must
/// outlive it. Not synchronised: users hold the OEM manager's lock.
class COEMInterface final {
 public:
  /// Resolves the entry points of \p module. Without "OEMGetPrinterBitmapInfo"
  /// the interface is inert: every lookup returns 0.
  explicit COEMInterface(const platform::Module& module);

  /// Whether the required entry point was found.
  bool IsActive() const { return active_; }

  /// Looks up the value named \p name (compared without regard to ASCII
  /// case; when several entries match, the last one wins) and decodes its
  /// hexadecimal text.
  /// \param [in] name NUL-terminated, or null.
  /// \param [out] buffer receives the bytes; may be null.
  /// \param [in] capacity size of \p buffer in bytes.
  /// \return 0 when inert, without "GetEncryptionData", when the plug-in fails
  ///   or reports sizes above the limits, or when no entry matches. With a null
  ///   or too small buffer: the bytes the longest value encodes (half the
  ///   plug-in's value length), nothing written. Otherwise the bytes written.
  ///   The plug-in's text is wiped before its memory is freed.
  std::size_t GetEncryptionValue(const char16_t* name, std::uint8_t* buffer,
                                 std::size_t capacity) const;

 private:
  GetEncryptionDataFn* get_encryption_data_ = nullptr;
  bool active_ = false;
};
