// The server side of the runtime: endpoints, interfaces, and the listen
// loop that gives every connection its own thread.
//
// Calls on one connection run on that connection's thread, one after the
// other; at most max_calls of them run at once across the server and the
// rest wait for a slot. Stopping lets running calls finish, refuses waiting
// ones with server_too_busy, closes every connection (running rundowns) and
// makes Listen return.
#ifndef BIDI_RPC_SERVER_H
#define BIDI_RPC_SERVER_H

#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/socket.h"
#include "platform/thread.h"
#include "platform/unique_handle.h"
#include "rpc/call_limiter.h"
#include "rpc/context_table.h"
#include "rpc/interface.h"
#include "rpc/interface_registry.h"
#include "rpc/server_connection.h"
#include "rpc/status.h"

namespace rpc {

class Server {
 public:
  explicit Server(ServerOptions options = {});
  /// Stops listening if needed and removes the Unix socket files.
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  /// Listens on the Unix socket \p name in the runtime directory (mode
  /// 0600). Only peers running as our user or root get past accept.
  /// kInvalidEndpoint for an unusable name, kCantCreateEndpoint when the
  /// socket cannot be made (for instance another live server holds it).
  Status UseUnixEndpoint(std::string_view name);
  /// Serves on \p fd, a listening socket handed over by a service manager,
  /// once it proved to be the socket UseUnixEndpoint(\p name) would create;
  /// its file is left in place at the end (the manager keeps the socket).
  /// kInvalidEndpoint with \p why when it is not.
  Status UseHandedOverUnixEndpoint(std::string_view name, platform::UniqueFd fd, std::string& why);
  /// Listens on 127.0.0.1:\p port (0 = any free port, see TcpPort()). The
  /// same peers as on the Unix socket get past accept.
  Status UseTcpEndpoint(uint16_t port);
  /// UseTcpEndpoint with BIDI_TCP_PORT when it is set and not empty;
  /// kInvalidEndpoint unless it is a decimal number from 1 to 65535.
  Status UseTcpEndpointFromEnvironment();
  /// The port of the last TCP endpoint, 0 without one.
  uint16_t TcpPort() const { return tcp_port_; }

  /// kAlreadyRegistered when the same UUID and major version is there.
  Status RegisterInterface(const InterfaceDefinition& definition);
  /// Removes \p syntax (every interface when empty); later calls through
  /// contexts bound to it get unknown-interface faults. kUnknownInterface
  /// when nothing was registered.
  Status UnregisterInterface(std::optional<SyntaxId> syntax = std::nullopt);

  /// Serves until StopListening; returns once every connection ended.
  /// kNoEndpoints without an endpoint, kAlreadyListening when running.
  Status Listen(size_t max_calls);
  /// Makes Listen return (asynchronously); kNotListening when it does not
  /// run. Callable from any thread, including a call.
  Status StopListening();

 private:
  struct Endpoint {
    platform::UniqueFd fd;
    std::string socket_path;        // Unix socket file, empty for TCP
    std::string secondary_address;  // for bind_ack
    bool owns_socket_file = true;   // false for a handed-over socket
  };
  struct Active {
    std::unique_ptr<ServerConnection> connection;
    std::unique_ptr<platform::Thread> thread;
  };

  void AcceptOn(const Endpoint& endpoint);
  /// Joins and drops connections whose thread has ended.
  void Reap();
  void CloseAll();

  ServerOptions options_;
  InterfaceRegistry interfaces_;
  ContextTable contexts_;
  CallLimiter limiter_;
  std::vector<Endpoint> endpoints_;  // changed only while not listening
  uint16_t tcp_port_ = 0;

  platform::CheckedMutex mutex_;
  bool listening_ GUARDED_BY(mutex_) = false;
  std::optional<platform::Waker> waker_ GUARDED_BY(mutex_);
  std::list<Active> active_ GUARDED_BY(mutex_);  // served and refused connections
  // The last accepted connection was refused (logged once).
  bool refusing_ GUARDED_BY(mutex_) = false;
};

}  // namespace rpc

#endif
