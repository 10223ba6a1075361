// CBiDiServer: construction under the instance mutex, lazy library
// initialisation, and the connection list.
#include "server/bidi_server.h"

#include <chrono>
#include <utility>

#include "config/cfg_settings_manager.h"
#include "foundation/one_time.h"
#include "platform/clock.h"
#include "platform/free_memory.h"

CBiDiServer* GetServer(const char16_t* library_path) {
  // Exit handlers run in reverse order of construction: the manager, built
  // first, outlives the server, whose destructor waits for workers that may
  // still acquire configurations.
  CfgSettingsManager::GetManager();
  return OneTime<CBiDiServer>::Get(library_path);
}

CBiDiServer::CBiDiServer(const char16_t* library_path) : instance_(library_path) {
  if (library()) discovery_ = std::make_unique<Discovery>(library());
}

CBiDiServer::~CBiDiServer() {
  AutoLock lock(instance_.instance_mutex());
  // A running discovery uses the library: wait for it first.
  discovery_.reset();
  // Connections hold threads and device blocks: destroy them whether or not
  // the library was ever initialised.
  DestroyConnections();
}

int CBiDiServer::EnsureLibraryInitialised() { return library() && library()->EnsureInitialised(); }

const VXEntryPoints* CBiDiServer::InitialisedEntries() {
  return library() && library()->initialised() ? &library()->entries() : nullptr;
}

void CBiDiServer::AddConnection(std::unique_ptr<CBiDiConnection> connection) {
  AutoLock lock(server_lock_);
  connections_.push_back(std::move(connection));
}

int CBiDiServer::DestroyConnections() {
  AutoLock lock(server_lock_);
  connections_.clear();
  return library() && library()->Terminate();
}

int CBiDiServer::StartDiscover(const char16_t* first_text, const char16_t* second_text,
                               std::int32_t value) {
  return discovery_ && discovery_->StartDiscover(first_text, second_text, value);
}

int CBiDiServer::Discover(const char16_t* first_text, const char16_t* second_text,
                          std::int32_t value, std::vector<char>& bytes) {
  return discovery_ && discovery_->Discover(first_text, second_text, value, bytes);
}

void CBiDiServer::SweepConnections() {
  std::vector<std::unique_ptr<CBiDiConnection>> local;
  {
    AutoLock lock(server_lock_);
    local.swap(connections_);
  }
  std::erase_if(local, [](const auto& connection) { return connection->IsClosed(); });
  for (const auto& connection : local) connection->Operations().JoinEndedWorker();
  {
    AutoLock lock(server_lock_);
    for (auto& connection : local) connections_.push_back(std::move(connection));
  }
  if (CfgSettingsManager* manager = CfgSettingsManager::GetManager()->Instance())
    manager->DropIdle(std::chrono::steady_clock::now());
  platform::ReturnFreeMemory();
}

bool CBiDiServer::IsIdle(std::uint32_t idle_ms) {
  // Unsigned subtraction stays right across the tick counter's wrap.
  std::uint32_t idle_for = platform::TickCount() - instance_.share().ReferenceTick();
  if (idle_for < idle_ms) return false;
  AutoLock lock(instance_.instance_mutex());
  instance_.share().ResetUnbackedClientCount();
  return instance_.share().ClientCount() == 0;
}
