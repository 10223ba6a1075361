// Loading the OEM plug-in.
#include "oem/oem_manager.h"

#include "platform/path.h"

// Converts the path, loads the module and wraps it; the first step that fails returns with both
// members still empty.
OEMManager::OEMManager(const char16_t* path) {
  if (!path) return;
  platform::Result<std::string> native = platform::NativePath(path);
  if (!native) return;
  platform::Result<platform::Module> module = platform::Module::Load(*native);
  if (!module) return;
  module_ = std::move(*module);
  interface_ = std::make_unique<COEMInterface>(*module_);
}
