// The IO plug-in for files on disk.
#include "ppd/file_io_plugin.h"

#include <cstddef>
#include <span>
#include <string_view>

#include "platform/path.h"

namespace PPDParser {

// Ties a stored name to one platform file handle and passes reads, writes and seeks straight to
// it, with no buffer of its own. Setup only stores the name; Open turns it into a native path and
// fills m_file. Close gives up the handle but keeps the name, so the plug-in can be opened again,
// while Cleanup drops both.
CFileIOPlugIn::CFileIOPlugIn(const char16_t* name) { Setup(name); }

CFileIOPlugIn::~CFileIOPlugIn() { Cleanup(); }

void CFileIOPlugIn::Setup(const char16_t* name) {
  Cleanup();
  if (name == nullptr) return;
  std::u16string_view text(name);
  // A name of 259 units is kept; one of 260 is dropped without a report, and the caller learns of
  // it when Open finds m_strName empty.
  if (text.size() < kMaxFileNameUnits) m_strName.assign(text);
}

void CFileIOPlugIn::Cleanup() {
  Close();
  m_strName.clear();
}

static platform::FileMode ModeOf(int mode) {
  switch (mode) {
    case kOpenWrite:
      return platform::FileMode::kCreateWrite;
    case kOpenReadWrite:
      return platform::FileMode::kReadWrite;
    default:
      return platform::FileMode::kRead;
  }
}

bool CFileIOPlugIn::Open(int mode) {
  // The range test must come before ModeOf, which turns any mode it does not know, such as 3, into
  // kRead.
  bool usable = mode >= kOpenWrite && mode <= kOpenReadWrite && !m_strName.empty() && !m_file.IsOpen();
  if (usable) {
    platform::Result<std::string> path = platform::NativePath(m_strName);
    if (path.ok()) {
      platform::Result<platform::File> file = platform::File::Open(*path, ModeOf(mode));
      if (file.ok()) {
        m_file = std::move(*file);
        return true;
      }
    }
  }
  Close();
  return false;
}

bool CFileIOPlugIn::Close() {
  if (!m_file.IsOpen()) return false;
  m_file.Close();
  return true;
}

std::uint32_t CFileIOPlugIn::Read(void* buffer, std::uint32_t count) {
  if (buffer == nullptr) return 0;
  platform::Result<std::size_t> got = m_file.Read(std::span(static_cast<std::byte*>(buffer), count));
  // An error looks the same as the end of the file here: both give 0.
  return got.ok() ? static_cast<std::uint32_t>(*got) : 0;
}

std::uint32_t CFileIOPlugIn::Write(const void* buffer, std::uint32_t count) {
  if (buffer == nullptr) return 0;
  platform::Result<std::size_t> put = m_file.Write(std::span(static_cast<const std::byte*>(buffer), count));
  return put.ok() ? static_cast<std::uint32_t>(*put) : 0;
}

bool CFileIOPlugIn::Seek(std::uint32_t offset) { return m_file.Seek(offset).ok(); }

std::unique_ptr<CBaseFileIOPlugIn> CFileIOPlugIn::CreateFor(const char16_t* name, std::uint16_t) const {
  return std::make_unique<CFileIOPlugIn>(name);
}

}  // namespace PPDParser
