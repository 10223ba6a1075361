// One bound connection of a client: sends a call's request fragments and
// collects its response or fault. Not thread-safe; Client hands each
// connection to one caller at a time.
#ifndef BIDI_RPC_CLIENT_CONNECTION_H
#define BIDI_RPC_CLIENT_CONNECTION_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/unique_handle.h"
#include "rpc/endpoint.h"
#include "rpc/pdu_stream.h"
#include "rpc/status.h"
#include "rpc/uuid.h"

namespace rpc {

class ClientConnection {
 public:
  /// Largest response stub a client accepts.
  static constexpr size_t kMaxResponseStub = 64u << 20;

  /// Connects to \p endpoint and binds \p interface with NDR 2.0, joining
  /// association group \p group (0 = a new one). kServerUnavailable when
  /// nobody listens, kUnknownInterface when the context is rejected,
  /// kAccessDenied for a bind_nak (a group the server does not know),
  /// kProtocolError for a malformed answer.
  /// \param [out] group the group the server assigned.
  static Status Open(const Endpoint& endpoint, const SyntaxId& interface, uint32_t& group,
                     std::unique_ptr<ClientConnection>& connection);

  /// Sends one call and waits for its answer. A fault's status comes back as
  /// is; kCallFailed when the connection broke, kProtocolError for a
  /// malformed answer (both leave the connection Broken()).
  /// \param [out] out the response stub.
  Status Call(uint16_t opnum, std::span<const std::byte> in, std::vector<std::byte>& out);

  /// True once the connection can no longer carry calls: it failed, or, on
  /// TCP, the server closed it (checked without waiting). A Unix socket the
  /// server closed is not looked at before use: sending on it fails at once,
  /// before a byte goes out (SentNothing()).
  bool Broken() const;
  /// True once a call on the connection failed (no system call made).
  bool Failed() const { return broken_; }
  /// True when the last call failed before any of its bytes went out: the
  /// server saw nothing of it, so it may be made again on another connection.
  bool SentNothing() const { return sent_nothing_; }

 private:
  ClientConnection(platform::UniqueFd fd, bool tcp)
      : fd_(std::move(fd)), stream_(fd_.get()), check_before_use_(tcp) {}
  Status BindAs(const SyntaxId& interface, uint32_t& group);
  Status Receive(uint32_t call_id, std::vector<std::byte>& out);
  /// Marks the connection broken and returns \p status.
  Status Fail(Status status);

  platform::UniqueFd fd_;
  PduStream stream_;
  std::vector<std::byte> request_;  // the PDUs of the call being sent
  bool broken_ = false;
  // A TCP peer's close shows only when read: sending on it still succeeds.
  bool check_before_use_;
  bool sent_nothing_ = false;
  uint16_t max_fragment_ = 0;
  uint32_t next_call_id_ = 1;
};

}  // namespace rpc

#endif
