// Endpoint text a client binds to: a name, meaning the Unix socket of that
// name in the runtime directory, or "127.0.0.1:<port>" for loopback TCP.
#ifndef BIDI_RPC_ENDPOINT_H
#define BIDI_RPC_ENDPOINT_H

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/result.h"
#include "platform/unique_handle.h"
#include "rpc/status.h"

namespace rpc {

struct Endpoint {
  bool tcp = false;
  std::string socket_path;  // when !tcp
  uint16_t port = 0;        // when tcp
};

/// Parses \p text. kInvalidEndpoint for an empty name, a port that is not a
/// decimal number from 1 to 65535, or a name the runtime directory refuses.
[[nodiscard]] Status ParseEndpoint(std::string_view text, Endpoint& endpoint);

/// Connects to \p endpoint; kServerUnavailable when nobody listens there.
[[nodiscard]] Status Connect(const Endpoint& endpoint, platform::UniqueFd& fd);

}  // namespace rpc

#endif
