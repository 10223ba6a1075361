// CBiDiServer: the process-wide server. It loads the device communication
// library (unless another server already serves the same library file
// title), keeps the list of open connections, and decides with the share
// block when the process has been idle long enough to stop.
//
// Locks, in nesting order: the instance mutex (named, shared by every server
// process; the share block's counters, construction, destruction) before the
// server lock (connection list, library initialisation).
#ifndef BIDI_SERVER_BIDI_SERVER_H
#define BIDI_SERVER_BIDI_SERVER_H

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "connection/bidi_connection.h"
#include "connection/device_host.h"
#include "foundation/auto_mutex.h"
#include "server/bidi_share.h"
#include "server/device_library.h"

/// Name of the mutex that serialises all server processes.
inline constexpr char16_t kInstanceMutexName[] = u"{DEADE49F-0F51-48a6-9853-84DBE9985AFF}";

class CBiDiServer : public DeviceHost {
 public:
  /// Opens the share block for \p library_path and, under the instance
  /// mutex, loads the library only when no other live server serves it and
  /// a path is given; counts this server in the block either way.
  explicit CBiDiServer(const char16_t* library_path = nullptr);
  /// Destroys the remaining connections, terminates and unloads the library
  /// and uncounts this server, under the instance mutex.
  ~CBiDiServer() override;
  CBiDiServer(const CBiDiServer&) = delete;
  CBiDiServer& operator=(const CBiDiServer&) = delete;

  /// True when the library was loaded with all its entry points.
  bool HasLibrary() const { return library_ != nullptr; }
  /// The endpoint name (the share block's name), or null.
  const char16_t* EndpointName() const { return share_.Name(); }

  /// Calls VXServerInitialize unless it already succeeded; a failure is
  /// tried again at the next call. 1 when initialised.
  int EnsureLibraryInitialised();

  // DeviceHost
  int ConnectPrinter(CBiDiConnection* connection) override;
  int DisconnectPrinter(CBiDiConnection* connection) override;
  const VXEntryPoints* InitialisedEntries() override;
  std::intptr_t* LibraryContext() override { return &library_context_; }

  /// Takes ownership of \p connection and lists it.
  void AddConnection(std::unique_ptr<CBiDiConnection> connection);
  /// Destroys every listed connection, then terminates an initialised
  /// library. 1 when the library was terminated.
  int DestroyConnections();
  /// Destroys the closed connections (outside the server lock) and keeps the
  /// others listed.
  void SweepConnections();
  /// Connections listed now.
  std::size_t ConnectionCount();

  /// True when at least \p idle_ms passed since the share block's reference
  /// tick and no client holds the block's client count.
  bool IsIdle(std::uint32_t idle_ms);

 private:
  CBiDiShare share_;
  AutoMutex instance_mutex_;
  AutoMutex server_lock_;
  std::vector<std::unique_ptr<CBiDiConnection>> connections_;  // guarded by server_lock_
  std::intptr_t library_context_ = 0;                          // written under server_lock_
  std::unique_ptr<DeviceLibrary> library_;                     // set at construction
  std::atomic<int> initialised_{0};  // read without the lock, tested again under it
};

/// The server, constructed by the first call with that call's \p library_path
/// (later calls' paths are ignored). Never null.
CBiDiServer* GetServer(const char16_t* library_path = nullptr);

#endif  // BIDI_SERVER_BIDI_SERVER_H
