// The client side of the runtime: a binding to one interface at one
// endpoint, through which any number of threads make calls by operation
// number with marshalled stubs.
//
// Each call takes an idle bound connection or opens one; the connections of
// a Client share one association group, so context handles made through
// one are valid through all. A connection the server closed is dropped and a
// new one is opened on the next call, so calls succeed again once a server
// is back (with a new group: old handles are gone with the old server).
#ifndef BIDI_RPC_CLIENT_H
#define BIDI_RPC_CLIENT_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/checked_mutex.h"
#include "rpc/client_connection.h"
#include "rpc/endpoint.h"
#include "rpc/status.h"
#include "rpc/uuid.h"

namespace rpc {

/// Thread-safe.
class Client {
 public:
  /// \p endpoint as ParseEndpoint reads it; nothing connects yet.
  Client(std::string endpoint, const SyntaxId& interface);
  ~Client();
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;

  /// Makes one call. Returns kOk with the response stub in \p out, a fault
  /// status from the server (for instance kContextMismatch, kBadStubData,
  /// kOpRangeError), or a local failure: kInvalidEndpoint,
  /// kServerUnavailable (nothing to connect to), kUnknownInterface (the
  /// server refused the interface), kCallFailed (the connection broke during
  /// the call; it may or may not have run), kProtocolError.
  [[nodiscard]] Status Call(uint16_t opnum, std::span<const std::byte> in,
                            std::vector<std::byte>& out);

  /// Drops every idle connection (the server runs down this client's
  /// handles once the last one is gone).
  void Disconnect();

 private:
  /// \param [out] pooled whether \p connection was idle in the pool (and may
  /// have been closed by the server since) rather than opened now.
  Status Take(std::unique_ptr<ClientConnection>& connection, bool& pooled);
  void Give(std::unique_ptr<ClientConnection> connection);

  std::string endpoint_text_;
  SyntaxId interface_;
  platform::CheckedMutex start_mutex_;  // held while a connection starts a group
  platform::CheckedMutex mutex_;
  uint32_t group_ GUARDED_BY(mutex_) = 0;
  std::vector<std::unique_ptr<ClientConnection>> idle_ GUARDED_BY(mutex_);
};

}  // namespace rpc

#endif
