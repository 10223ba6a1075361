// A server process's claim on its device library.
#include "server/server_instance.h"

ServerInstance::ServerInstance(const char16_t* library_path)
    : share_(kBiDiShareMappingGuid, library_path), instance_mutex_(kBiDiInstanceMutexName) {
  AutoLock lock(instance_mutex_);
  share_.ResetStaleServerCount();
  share_.ResetUnbackedClientCount();
  if (share_.ServerCount() == 0 && library_path != nullptr) {
    library_ = DeviceLibrary::Load(library_path);
  }
  share_.IncrementServerCount();
}

ServerInstance::~ServerInstance() {
  AutoLock lock(instance_mutex_);
  library_.reset();
  share_.DecrementServerCount();
}
