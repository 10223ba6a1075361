// Parsing endpoint texts and connecting to them.
#include "rpc/endpoint.h"

#include <charconv>

#include "platform/runtime_dir.h"
#include "platform/socket.h"

namespace rpc {

// Turns endpoint text into an Endpoint and opens a descriptor for it. The tcp flag set while
// parsing decides whether Connect reads the port or the socket path, so ParseEndpoint has to
// succeed first.
static constexpr std::string_view kLoopbackPrefix = "127.0.0.1:";

Status ParseEndpoint(std::string_view text, Endpoint& endpoint) {
  endpoint = Endpoint{};
  if (text.starts_with(kLoopbackPrefix)) {
    std::string_view digits = text.substr(kLoopbackPrefix.size());
    unsigned port = 0;
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), port);
    // The number must use up all the digits, so "80x" fails. 70000 parses as unsigned but is
    // refused by the range check, before the cast to 16 bits could turn it into 4464.
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size() ||
        port == 0 || port > 65535)
      return Status::kInvalidEndpoint;
    endpoint.tcp = true;
    endpoint.port = static_cast<uint16_t>(port);
    return Status::kOk;
  }
  auto path = platform::RuntimeObjectPath(text, "");
  if (!path) return Status::kInvalidEndpoint;
  endpoint.socket_path = std::move(*path);
  return Status::kOk;
}

Status Connect(const Endpoint& endpoint, platform::UniqueFd& fd) {
  auto connected = endpoint.tcp ? platform::ConnectTcpLoopback(endpoint.port)
                                : platform::ConnectUnix(endpoint.socket_path);
  if (!connected) return Status::kServerUnavailable;
  fd = std::move(*connected);
  return Status::kOk;
}

}  // namespace rpc
