// One accepted connection on the server: the association state machine
// (bind, alter_context, requests with reassembly, faults) and the dispatch of
// its calls, all on the connection's own thread.
#ifndef BIDI_RPC_SERVER_CONNECTION_H
#define BIDI_RPC_SERVER_CONNECTION_H

#include <cstddef>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "platform/checked_mutex.h"
#include "platform/unique_handle.h"
#include "rpc/call_limiter.h"
#include "rpc/context_table.h"
#include "rpc/interface_registry.h"
#include "rpc/pdu_bind.h"
#include "rpc/pdu_header.h"
#include "rpc/pdu_stream.h"
#include "rpc/reassembler.h"

namespace rpc {

/// Limits a server applies to every connection.
struct ServerOptions {
  /// How long a peer may pause inside a PDU, inside a fragmented request,
  /// before its bind, or while a response waits to be sent.
  int receive_timeout_ms = 30000;
  /// Largest reassembled request stub.
  size_t max_request_stub = 1 << 20;
  /// Connections served at once. The next ones are answered: a bind gets a
  /// bind_nak (local limit exceeded), then the connection closes.
  size_t max_connections = 256;
  /// How long a bound connection whose group holds no context handle may
  /// stay silent between calls before it is closed (it would only take one
  /// of the max_connections places).
  int idle_timeout_ms = 60000;
  /// Connections beyond max_connections answered at once; more are closed
  /// on accept.
  size_t max_refused = 16;
};

/// What all connections of one server share.
struct ServerShared {
  const ServerOptions& options;
  InterfaceRegistry& interfaces;
  ContextTable& contexts;
  CallLimiter& limiter;
};

class ServerConnection {
 public:
  /// \p secondary_address goes into bind_ack (the TCP port, or empty).
  ServerConnection(ServerShared shared, platform::UniqueFd fd, std::string secondary_address);
  ~ServerConnection();
  ServerConnection(const ServerConnection&) = delete;
  ServerConnection& operator=(const ServerConnection&) = delete;

  /// Serves PDUs until the peer leaves, stops sending in the middle of
  /// something, breaks the protocol, or the server shuts the socket's
  /// receiving side; then leaves the association group (which may run
  /// rundowns) and closes the socket.
  void Run();
  /// For a connection over the server's limit: answers the peer's first
  /// PDU, when it is a bind, with a bind_nak (local limit exceeded), then
  /// closes. Waits at most the receive time-out for it.
  void Refuse();
  /// Wakes Run() as if the peer had stopped sending; safe from any thread
  /// and after Run() returned.
  void Shutdown();

 private:
  /// Each returns false when the connection must close.
  bool Handle(const PduHeader& header, std::span<const std::byte> pdu);
  bool HandleBind(const PduHeader& header, std::span<const std::byte> pdu);
  bool HandleAlter(const PduHeader& header, std::span<const std::byte> pdu);
  bool HandleRequest(const PduHeader& header, std::span<const std::byte> pdu);
  bool Dispatch();
  /// Negotiates every proposed context into \p results.
  bool Negotiate(const std::vector<PresentationContext>& proposed,
                 std::vector<ContextResult>& results);
  bool Nak(uint32_t call_id, uint16_t reason);
  bool Fault(uint32_t call_id, uint16_t context_id, Status status, bool did_not_execute);
  /// Fault with proto_error; always false.
  bool ProtocolError(uint32_t call_id);
  bool Send();
  void RefuseHeader();

  ServerShared shared_;
  platform::CheckedMutex fd_mutex_;  // Shutdown() against the close at the end of Run()
  platform::UniqueFd fd_ GUARDED_BY(fd_mutex_);
  int fd_number_;  // fd_ for reads and writes, which only Run()'s thread does
  std::string secondary_address_;
  PduStream stream_;
  Reassembler reassembler_;
  uint32_t group_ = 0;  // 0 until bound
  uint16_t max_fragment_ = kMinFragment;
  std::map<uint16_t, SyntaxId> contexts_;  // accepted p_cont_id -> interface
  std::vector<std::byte> reply_stub_;      // the response stub of the call in hand
  std::vector<std::byte> out_;             // PDUs waiting to be sent
};

}  // namespace rpc

#endif
