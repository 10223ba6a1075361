// A server process's claim on its device library.
#include "server/server_instance.h"

#include "interface/instance_names.h"
#include "platform/runtime_dir.h"

// Why a process must not serve although no server is counted: later servers
// could not see it. Empty when it may serve.
static std::string Unservable(const CBiDiShare& share, const AutoMutex& instance_mutex,
                              bool holds_presence) {
  std::string problem = platform::RuntimeDirectoryProblem();
  if (!problem.empty()) return problem;
  if (!share.IsOpen()) return "the share block's files in the runtime directory are unusable";
  if (!instance_mutex.IsShared())
    return "the instance lock file in the runtime directory is unusable";
  // With no server counted nobody else holds the presence lock, so failing
  // to take it means its file is unusable (a symlink, say).
  if (!holds_presence) return "the server presence lock file in the runtime directory is unusable";
  return {};
}

ServerInstance::ServerInstance(const char16_t* library_path)
    : share_(kBiDiShareMappingGuid, library_path), instance_mutex_(kBiDiInstanceMutexName) {
  AutoLock lock(instance_mutex_);
  const bool holds_presence = share_.ResetStaleServerCount();
  share_.ResetUnbackedClientCount();
  if (share_.ServerCount() == 0 && library_path != nullptr) {
    refusal_ = Unservable(share_, instance_mutex_, holds_presence);
    if (refusal_.empty()) library_ = DeviceLibrary::Load(library_path, &refusal_);
  }
  share_.IncrementServerCount();
}

ServerInstance::~ServerInstance() {
  AutoLock lock(instance_mutex_);
  library_.reset();
  share_.DecrementServerCount();
}
