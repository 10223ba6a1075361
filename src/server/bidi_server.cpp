// CBiDiServer: construction under the instance mutex, lazy library
// initialisation, the connect rules, and the connection list.
#include "server/bidi_server.h"

#include <utility>

#include "foundation/one_time.h"
#include "platform/clock.h"

CBiDiServer* GetServer(const char16_t* library_path) {
  return OneTime<CBiDiServer>::Get(library_path);
}

CBiDiServer::CBiDiServer(const char16_t* library_path)
    : share_(kBiDiShareMappingGuid, library_path), instance_mutex_(kInstanceMutexName) {
  AutoLock lock(instance_mutex_);
  // A count left by servers that died would refuse us for good.
  share_.ResetStaleServerCount();
  if (share_.ServerCount() == 0 && library_path != nullptr)
    library_ = DeviceLibrary::Load(library_path);
  share_.IncrementServerCount();
}

CBiDiServer::~CBiDiServer() {
  AutoLock lock(instance_mutex_);
  // Connections hold threads and device blocks: destroy them whether or not
  // the library was ever initialised.
  DestroyConnections();
  library_.reset();
  share_.DecrementServerCount();
}

int CBiDiServer::EnsureLibraryInitialised() {
  if (initialised_.load(std::memory_order_acquire)) return 1;
  AutoLock lock(server_lock_);
  if (library_ && !initialised_.load(std::memory_order_relaxed) &&
      library_->entries().Initialize(&library_context_) >= 0)
    initialised_.store(1, std::memory_order_release);
  return initialised_.load(std::memory_order_relaxed);
}

const VXEntryPoints* CBiDiServer::InitialisedEntries() {
  return initialised_.load(std::memory_order_acquire) ? &library_->entries() : nullptr;
}

int CBiDiServer::ConnectPrinter(CBiDiConnection* connection) {
  if (connection == nullptr) return 0;
  EnsureLibraryInitialised();
  int state = connection->State();
  // A failed connect is not retried for the life of the connection.
  if (state == kStateConnected || state == kStateConnectFailed) return 0;
  const VXEntryPoints* entries = InitialisedEntries();
  bool connected = entries != nullptr &&
                   entries->Connect(&library_context_, connection->DeviceAddress(),
                                    connection->DeviceBlock()) >= 0;
  connection->SetConnectResult(connected ? connection->DeviceBlock() : nullptr);
  return connected;
}

int CBiDiServer::DisconnectPrinter(CBiDiConnection* connection) {
  if (connection == nullptr) return 0;
  const VXEntryPoints* entries = InitialisedEntries();
  if (entries != nullptr && connection->State() == kStateConnected)
    (void)entries->Disconnect(&library_context_, connection->DeviceBlock());
  connection->DrainOperations();
  return 1;
}

void CBiDiServer::AddConnection(std::unique_ptr<CBiDiConnection> connection) {
  AutoLock lock(server_lock_);
  connections_.push_back(std::move(connection));
}

int CBiDiServer::DestroyConnections() {
  AutoLock lock(server_lock_);
  connections_.clear();
  if (!initialised_.load(std::memory_order_relaxed)) return 0;
  (void)library_->entries().Terminate(&library_context_);
  initialised_.store(0, std::memory_order_release);
  return 1;
}

void CBiDiServer::SweepConnections() {
  std::vector<std::unique_ptr<CBiDiConnection>> local;
  {
    AutoLock lock(server_lock_);
    local.swap(connections_);
  }
  std::erase_if(local, [](const auto& connection) { return connection->IsClosed(); });
  AutoLock lock(server_lock_);
  for (auto& connection : local) connections_.push_back(std::move(connection));
}

std::size_t CBiDiServer::ConnectionCount() {
  AutoLock lock(server_lock_);
  return connections_.size();
}

bool CBiDiServer::IsIdle(std::uint32_t idle_ms) {
  // Unsigned subtraction stays right across the tick counter's wrap.
  std::uint32_t idle_for = platform::TickCount() - share_.ReferenceTick();
  if (idle_for < idle_ms) return false;
  AutoLock lock(instance_mutex_);
  return share_.ClientCount() == 0;
}
