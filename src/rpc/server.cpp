// Endpoints, interface registration, the accept loop and the connections' threads.
#include "rpc/server.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>

#include "platform/runtime_dir.h"
#include "platform/socket_activation.h"

namespace rpc {

// Owns the listening sockets and the thread of each accepted connection. Endpoints are set up
// first; Listen then waits on their descriptors plus a waker, and AcceptOn starts one thread per
// admitted peer. Ended threads are collected at the next accept, the remaining ones when Listen
// winds down. mutex_ guards the listening state and the connection list, because StopListening may
// come from a connection's own thread.
Server::Server(ServerOptions options) : options_(options) {}

Server::~Server() {
  (void)StopListening();
  // TCP endpoints also carry owns_socket_file, so the empty path is what excludes them here.
  for (const auto& endpoint : endpoints_)
    if (endpoint.owns_socket_file && !endpoint.socket_path.empty())
      platform::RemoveSocketFile(endpoint.socket_path);
}

Status Server::UseUnixEndpoint(std::string_view name) {
  auto path = platform::RuntimeObjectPath(name, "");
  if (!path) return Status::kInvalidEndpoint;
  auto fd = platform::ListenUnix(*path);
  if (!fd) return Status::kCantCreateEndpoint;
  endpoints_.push_back({std::move(*fd), *path, "", true});
  return Status::kOk;
}

Status Server::UseHandedOverUnixEndpoint(std::string_view name, platform::UniqueFd fd,
                                         std::string& why) {
  auto path = platform::RuntimeObjectPath(name, "");
  if (!path) {
    why = std::string("no usable runtime directory: ") + platform::ErrorName(path.error());
    return Status::kInvalidEndpoint;
  }
  // An empty answer means the socket was accepted; otherwise the text goes back to the caller as
  // the reason.
  why = platform::CheckHandedOverEndpoint(fd.get(), *path);
  if (!why.empty()) return Status::kInvalidEndpoint;
  endpoints_.push_back({std::move(fd), *path, "", false});
  return Status::kOk;
}

Status Server::UseTcpEndpoint(uint16_t port) {
  auto fd = platform::ListenTcpLoopback(port);
  if (!fd) return Status::kCantCreateEndpoint;
  // With port 0 the system picks the port, so the real number is read back from the socket.
  auto bound = platform::LocalPort(fd->get());
  if (!bound) return Status::kCantCreateEndpoint;
  tcp_port_ = *bound;
  // Clients are told the port in decimal as the secondary address.
  endpoints_.push_back({std::move(*fd), "", std::to_string(tcp_port_), true});
  return Status::kOk;
}

Status Server::UseTcpEndpointFromEnvironment() {
  const char* text = std::getenv("BIDI_TCP_PORT");
  if (text == nullptr || *text == '\0') return Status::kOk;
  std::string_view value(text);
  unsigned port = 0;
  auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), port);
  // from_chars stops at the first character it cannot use, so "80x" parses as 80 and only the end
  // check refuses it. 70000 fits an unsigned and needs the range check; 0 would mean any free
  // port.
  if (error != std::errc() || end != value.data() + value.size() || port == 0 || port > 65535)
    return Status::kInvalidEndpoint;
  return UseTcpEndpoint(static_cast<uint16_t>(port));
}

Status Server::RegisterInterface(const InterfaceDefinition& definition) {
  return interfaces_.Add(definition) ? Status::kOk : Status::kAlreadyRegistered;
}

Status Server::UnregisterInterface(std::optional<SyntaxId> syntax) {
  return interfaces_.Remove(syntax) ? Status::kOk : Status::kUnknownInterface;
}

Status Server::StopListening() {
  platform::CheckedLock lock(mutex_);
  if (!listening_ || !waker_) return Status::kNotListening;
  waker_->Wake();
  return Status::kOk;
}

Status Server::Listen(size_t max_calls) {
  if (endpoints_.empty()) return Status::kNoEndpoints;
  std::vector<int> fds;
  {
    platform::CheckedLock lock(mutex_);
    if (listening_) return Status::kAlreadyListening;
    auto waker = platform::Waker::Create();
    if (!waker) return Status::kCantCreateEndpoint;
    waker_.emplace(std::move(*waker));
    listening_ = true;
    for (const auto& endpoint : endpoints_) fds.push_back(endpoint.fd.get());
    // The waker goes last, so its index equals endpoints_.size(): with two endpoints, 0 and 1 are
    // sockets and 2 means stop.
    fds.push_back(waker_->fd());
  }
  limiter_.Start(max_calls);
  for (;;) {
    auto ready = platform::WaitReadable(fds, platform::kWaitForever);
    if (!ready || *ready == static_cast<int>(endpoints_.size())) break;
    if (*ready >= 0) AcceptOn(endpoints_[static_cast<size_t>(*ready)]);
  }
  // Calls waiting for a slot now fail to acquire one and are answered as too busy, so the joins in
  // CloseAll need not wait for their turn.
  limiter_.Stop();
  CloseAll();
  // listening_ stays true until every connection has been joined, so a second Listen is refused
  // during the wind-down.
  platform::CheckedLock lock(mutex_);
  listening_ = false;
  waker_.reset();
  return Status::kOk;
}

void Server::AcceptOn(const Endpoint& endpoint) {
  auto fd = platform::Accept(endpoint.fd.get());
  if (!fd) return;
  // Only our own user (or root) may talk to us, on either endpoint; a peer
  // whose owner cannot be found is refused too.
  auto uid = platform::PeerUid(fd->get());
  if (!uid || (*uid != platform::EffectiveUid() && *uid != 0)) return;
  // Reap takes mutex_ itself, so it runs before the lock below; ended connections then no longer
  // count towards the limit.
  Reap();
  platform::CheckedLock lock(mutex_);
  // Over the limit a peer is told so, on a thread of its own, as long as
  // few are being told at once.
  const bool refused = active_.size() >= options_.max_connections;
  // active_ holds refused peers too. With limits of 100 and 10, sizes 0 to 99 are served, 100 to
  // 109 are told, and from 110 the socket is just dropped.
  if (refused && active_.size() >= options_.max_connections + options_.max_refused) return;
  if (refused && !refusing_) {
    std::fprintf(stderr, "bidi rpc: %zu connections at once, refusing more\n", options_.max_connections);
  }
  refusing_ = refused;
  ServerShared shared{options_, interfaces_, contexts_, limiter_};
  auto connection =
      std::make_unique<ServerConnection>(shared, std::move(*fd), endpoint.secondary_address);
  // The object stays at this address when its unique_ptr moves into active_, so the thread can
  // keep the plain pointer.
  ServerConnection* raw = connection.get();
  // Out of memory inside one connection ends that connection's thread only.
  auto thread = platform::Thread::Start("rpc connection", [raw, refused]() -> uint32_t {
    if (refused) {
      raw->Refuse();
    } else {
      raw->Run();
    }
    return 0;
  });
  if (!thread) return;
  active_.push_back({std::move(connection), std::move(*thread)});
}

void Server::Reap() {
  std::list<Active> ended;
  {
    platform::CheckedLock lock(mutex_);
    for (auto it = active_.begin(); it != active_.end();) {
      // Taken before the splice, after which the iterator belongs to the other list.
      auto next = std::next(it);
      if (!it->thread->IsRunning()) ended.splice(ended.end(), active_, it);
      it = next;
    }
  }
  // Joined outside the lock (the threads have returned already).
}

void Server::CloseAll() {
  std::list<Active> all;
  {
    platform::CheckedLock lock(mutex_);
    for (auto& active : active_) active.connection->Shutdown();
    all.swap(active_);
  }
  // Joined without mutex_, since a call still running may need it for StopListening.
  for (auto& active : all) active.thread->Join();
}

}  // namespace rpc
