// The IO plug-in for resources inside a module file.
#include "ppd/res_io_plugin.h"

#include <optional>

#include "platform/path.h"

namespace PPDParser {

// Serves one resource of a module file as a readable byte stream. Setup only records what to look
// for; Open loads the module if needed, finds the resource and copies its bytes into m_resource,
// over which a CMemIO answers Read and Seek. Close drops the stream and the bytes but keeps the
// module for the next Open, while Cleanup lets go of the module and names too.
static std::u16string CopyOf(const char16_t* text) { return text != nullptr ? std::u16string(text) : std::u16string(); }

CResIOPlugIn::CResIOPlugIn(const char16_t* modulePath, const char16_t* type, const char16_t* name,
                           std::uint16_t language) {
  Setup(modulePath, nullptr, type, name, language);
}

CResIOPlugIn::CResIOPlugIn(const platform::PeImage* module, const char16_t* type, const char16_t* name,
                           std::uint16_t language) {
  Setup(nullptr, module, type, name, language);
}

CResIOPlugIn::~CResIOPlugIn() { Cleanup(); }

// The texts passed in must not point into this object's own strings, since Cleanup empties those
// before they are copied.
void CResIOPlugIn::Setup(const char16_t* modulePath, const platform::PeImage* module, const char16_t* type,
                         const char16_t* name, std::uint16_t language) {
  Cleanup();
  m_strModulePath = CopyOf(modulePath);
  // A non-empty path wins over a module passed with it.
  m_pModule = m_strModulePath.empty() ? module : nullptr;
  m_strType = CopyOf(type);
  m_strName = CopyOf(name);
  m_nLanguage = language;
}

void CResIOPlugIn::Cleanup() {
  Close();
  m_pModule = nullptr;
  m_pOwnedModule.reset();
  m_strModulePath.clear();
  m_strType.clear();
  m_strName.clear();
}

// A loaded module is reused by later calls; a failed load leaves m_pModule null, so the next Open
// tries again.
bool CResIOPlugIn::LoadModule() {
  if (m_pModule != nullptr) return true;
  if (m_strModulePath.empty()) return false;
  platform::Result<std::string> path = platform::NativePath(m_strModulePath);
  if (!path.ok()) return false;
  platform::Result<platform::PeImage> image = platform::PeImage::Load(*path);
  if (!image.ok()) return false;
  m_pOwnedModule = std::make_unique<platform::PeImage>(std::move(*image));
  m_pModule = m_pOwnedModule.get();
  return true;
}

bool CResIOPlugIn::Open(int mode) {
  // LoadModule comes last so that a rejected request loads nothing. Opening a plug-in that is
  // already open fails and also closes its current stream.
  if (mode != kOpenRead || m_strName.empty() || m_pStream || !LoadModule()) {
    Close();
    return false;
  }
  std::optional<platform::Resource> found = m_pModule->FindWithFallback(
      platform::ResourceId::Name(m_strType), platform::ResourceId::Name(m_strName), m_nLanguage);
  // CMemIO takes a 32-bit length: without the upper limit, 4294967296 bytes would be cast to 0.
  if (!found || found->data.empty() || found->data.size() > UINT32_MAX) {
    Close();
    return false;
  }
  m_resource.assign(found->data.begin(), found->data.end());
  m_pStream = std::make_unique<CMemIO>(m_resource.data(), static_cast<std::uint32_t>(m_resource.size()));
  return true;
}

bool CResIOPlugIn::Close() {
  bool was_open = m_pStream != nullptr;
  // The stream was built on a pointer into m_resource, so it goes before the bytes do.
  m_pStream.reset();
  m_resource.clear();
  return was_open;
}

std::uint32_t CResIOPlugIn::Read(void* buffer, std::uint32_t count) {
  std::uint32_t got = 0;
  if (m_pStream) m_pStream->Read(buffer, count, &got);
  return got;
}

std::uint32_t CResIOPlugIn::Write(const void*, std::uint32_t) { return 0; }

bool CResIOPlugIn::Seek(std::uint32_t offset) { return m_pStream && m_pStream->Seek(offset); }

std::unique_ptr<CBaseFileIOPlugIn> CResIOPlugIn::CreateFor(const char16_t* name, std::uint16_t language) const {
  // Tests the path rather than m_pModule, which after an Open may point at the image this object
  // owns; a copy borrowing that would dangle once this one is cleaned up. A copy made from a path
  // loads its own image.
  if (!m_strModulePath.empty()) {
    return std::make_unique<CResIOPlugIn>(m_strModulePath.c_str(), m_strType.c_str(), name, language);
  }
  return std::make_unique<CResIOPlugIn>(m_pModule, m_strType.c_str(), name, language);
}

}  // namespace PPDParser
