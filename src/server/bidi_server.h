// CBiDiServer: the process-wide server. It loads the device communication
// library (unless another server already serves the same library file
// title), keeps the list of open connections, and decides with the share
// block when the process has been idle long enough to stop.
//
// Locks, in nesting order: the instance mutex (named, shared by every server
// process; the share block's counters, construction, destruction) before the
// server lock (connection list).
#ifndef BIDI_SERVER_BIDI_SERVER_H
#define BIDI_SERVER_BIDI_SERVER_H

#include <cstdint>
#include <memory>
#include <vector>

#include "connection/bidi_connection.h"
#include "connection/device_host.h"
#include "foundation/auto_mutex.h"
#include "server/discovery.h"
#include "server/server_instance.h"

class CBiDiServer : public DeviceHost {
 public:
  /// Claims the library for this process (see ServerInstance).
  explicit CBiDiServer(const char16_t* library_path = nullptr);
  /// Waits for a running discovery, destroys the remaining connections and
  /// terminates the library under the instance mutex; then gives up the claim.
  ~CBiDiServer() override;
  CBiDiServer(const CBiDiServer&) = delete;
  CBiDiServer& operator=(const CBiDiServer&) = delete;

  /// True when the library was loaded with all its entry points.
  bool HasLibrary() const { return library() != nullptr; }
  /// See ServerInstance::refusal.
  const std::string& Refusal() const { return instance_.refusal(); }
  /// The endpoint (the share block's name); empty without one.
  std::string Endpoint() { return instance_.share().Endpoint(); }

  // DeviceHost
  /// Calls VXServerInitialize unless it already succeeded; a failure is
  /// tried again at the next call. 1 when initialised.
  int EnsureLibraryInitialised() override;
  const VXEntryPoints* InitialisedEntries() override;
  /// Null without a library.
  std::intptr_t* LibraryContext() override { return library() ? library()->context() : nullptr; }

  /// Printer discovery for the whole server (see Discovery); without a
  /// library both fail.
  int StartDiscover(const char16_t* first_text, const char16_t* second_text, std::int32_t value);
  int Discover(const char16_t* first_text, const char16_t* second_text, std::int32_t value,
               std::vector<char>& bytes);

  /// Takes ownership of \p connection and lists it.
  void AddConnection(std::unique_ptr<CBiDiConnection> connection);
  /// Destroys every listed connection, then terminates an initialised
  /// library. 1 when the library was terminated.
  int DestroyConnections();
  /// Destroys the closed connections (outside the server lock) and keeps the
  /// others listed.
  void SweepConnections();

  /// True when at least \p idle_ms passed since the share block's reference
  /// tick and no live client holds the block's client count (a count no
  /// live client backs is reset here).
  bool IsIdle(std::uint32_t idle_ms);

 private:
  DeviceLibrary* library() const { return instance_.library(); }

  ServerInstance instance_;
  AutoMutex server_lock_;
  std::vector<std::unique_ptr<CBiDiConnection>> connections_ GUARDED_BY(server_lock_);
  std::unique_ptr<Discovery> discovery_;                       // null without a library
};

/// The server, constructed by the first call with that call's \p library_path
/// (later calls' paths are ignored). Never null.
CBiDiServer* GetServer(const char16_t* library_path = nullptr);

#endif  // BIDI_SERVER_BIDI_SERVER_H
