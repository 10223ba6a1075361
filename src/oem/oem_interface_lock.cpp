// Access to the process-wide OEM manager.
#include "oem/oem_interface_lock.h"

OEMInterfaceLock::OEMInterfaceLock(const char16_t* plugin_path)
    : holder_(Syncher<OEMManager>::Global(plugin_path)) {
  if (OEMManager* manager = holder_->Get()) interface_ = manager->GetInterface();
}

// Released whatever Get gave: an inert holder ignores it.
OEMInterfaceLock::~OEMInterfaceLock() { holder_->Release(); }
