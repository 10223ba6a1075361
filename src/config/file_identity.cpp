// The identity of a PPD file: what tells a configuration it is unchanged.
#include "config/file_identity.h"

#include "platform/path.h"

std::optional<platform::FileIdentity> GetFileIdentity(const std::u16string& path) {
  const platform::Result<std::string> native = platform::NativePath(path);
  if (!native.ok()) return std::nullopt;
  platform::Result<platform::FileIdentity> identity = platform::IdentifyFile(*native);
  if (!identity.ok()) return std::nullopt;
  return *identity;
}
