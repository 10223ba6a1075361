// The IO plug-in for resources inside a module file: the driver's extension
// statements live in a resource of type "PPD" of the extension module. The
// module is only read as data, never loaded as code.
#ifndef BIDI_PPD_RES_IO_PLUGIN_H
#define BIDI_PPD_RES_IO_PLUGIN_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/pe_image.h"
#include "ppd/io_plugin.h"
#include "ppd/mem_io.h"

namespace PPDParser {

/// One resource of a module, read through a copy of its bytes. Read-only:
/// Open accepts only kOpenRead and Write always returns 0. Single-threaded.
class CResIOPlugIn : public CBaseFileIOPlugIn {
 public:
  /// A plug-in over the module at `modulePath` (loaded on the first Open and
  /// kept until Cleanup), for the resource `type`/`name` in `language`. Null
  /// texts leave the part unset; a plug-in without a name cannot open.
  CResIOPlugIn(const char16_t* modulePath, const char16_t* type, const char16_t* name, std::uint16_t language);
  /// The same over a module the caller keeps alive (borrowed, never freed).
  CResIOPlugIn(const platform::PeImage* module, const char16_t* type, const char16_t* name,
               std::uint16_t language);
  ~CResIOPlugIn() override;

  /// Finds the resource by type, name and language, else through the
  /// language-neutral lookup, and copies its bytes. False for another mode,
  /// without a name, when already open, when the module cannot be read, and
  /// for a missing or empty resource.
  bool Open(int mode) override;
  bool Close() override;
  std::uint32_t Read(void* buffer, std::uint32_t count) override;
  std::uint32_t Write(const void* buffer, std::uint32_t count) override;
  bool Seek(std::uint32_t offset) override;

  /// A resource plug-in for resource `name` in `language`, with the same
  /// type and module (its own copy of the path, or the same borrowed module).
  std::unique_ptr<CBaseFileIOPlugIn> CreateFor(const char16_t* name, std::uint16_t language) const override;
  void Cleanup() override;

  /// Replaces what the plug-in is bound to (after Cleanup).
  void Setup(const char16_t* modulePath, const platform::PeImage* module, const char16_t* type,
             const char16_t* name, std::uint16_t language);

  /// The language of the resource the plug-in looks for.
  std::uint16_t GetLanguage() const { return m_nLanguage; }

 private:
  bool LoadModule();

  const platform::PeImage* m_pModule = nullptr;
  std::unique_ptr<platform::PeImage> m_pOwnedModule;  // loaded from m_strModulePath
  std::u16string m_strModulePath;  // empty when the module is borrowed
  std::u16string m_strType;
  std::u16string m_strName;
  std::vector<std::byte> m_resource;
  std::unique_ptr<CMemIO> m_pStream;  // present only while open
  std::uint16_t m_nLanguage = 0;
};

}  // namespace PPDParser

#endif  // BIDI_PPD_RES_IO_PLUGIN_H
