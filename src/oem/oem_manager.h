// OEMManager: loads one OEM plug-in and wraps it in a COEMInterface. The
// process-wide instance lives in a Syncher (see oem_interface_lock.h), whose lock
// serialises every use of the plug-in.
#pragma once

#include <memory>
#include <optional>

#include "oem/oem_interface.h"
#include "platform/module.h"

/// Owns the plug-in module and its interface. Not synchronised.
class OEMManager final {
 public:
  /// Loads the plug-in at \p path (NUL-terminated UTF-16). Null, a path that
  /// is not valid UTF-16 or a module that does not load leave a manager
  /// without interface. A loaded module without the required entry point is
  /// kept with an inert interface.
  explicit OEMManager(const char16_t* path);
  OEMManager(const OEMManager&) = delete;
  OEMManager& operator=(const OEMManager&) = delete;

  /// The interface, or null when no plug-in is loaded.
  COEMInterface* GetInterface() const { return interface_.get(); }

 private:
  // Declared first so that it is unloaded after the interface is gone.
  std::optional<platform::Module> module_;
  std::unique_ptr<COEMInterface> interface_;
};
