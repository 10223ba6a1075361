// The owner of a loopback TCP peer, asked of the kernel's socket diagnostics.
#include "platform/tcp_owner.h"

#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <poll.h>
#include <sys/socket.h>

#include <cstring>

#include "platform/unique_handle.h"
#include "platform/unix.h"

namespace platform {

// The kernel answers at once; the bound only keeps a broken answer from
// holding the caller.
static constexpr int kAnswerTimeoutMs = 1000;

struct DiagRequest {
  nlmsghdr header;
  inet_diag_req_v2 request;
};

static DiagRequest ExactRequest(const sockaddr_in& local, const sockaddr_in& remote) {
  DiagRequest message{};
  message.header.nlmsg_len = sizeof message;
  message.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
  // No NLM_F_DUMP: one socket, found by its exact address pair.
  message.header.nlmsg_flags = NLM_F_REQUEST;
  message.request.sdiag_family = AF_INET;
  message.request.sdiag_protocol = IPPROTO_TCP;
  message.request.idiag_states = ~0U;
  message.request.id.idiag_sport = local.sin_port;
  message.request.id.idiag_dport = remote.sin_port;
  message.request.id.idiag_src[0] = local.sin_addr.s_addr;
  message.request.id.idiag_dst[0] = remote.sin_addr.s_addr;
  message.request.id.idiag_cookie[0] = INET_DIAG_NOCOOKIE;
  message.request.id.idiag_cookie[1] = INET_DIAG_NOCOOKIE;
  return message;
}

// The kernel may fall back to a listening socket on the port; only the
// exact connected socket counts.
static bool SameSocket(const inet_diag_sockid& a, const inet_diag_sockid& b) {
  return a.idiag_sport == b.idiag_sport && a.idiag_dport == b.idiag_dport &&
         a.idiag_src[0] == b.idiag_src[0] && a.idiag_dst[0] == b.idiag_dst[0];
}

Result<std::uint32_t> TcpSocketOwner(const sockaddr_in& local, const sockaddr_in& remote) {
  UniqueFd netlink(::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG));
  if (!netlink) return LastError();
  const DiagRequest message = ExactRequest(local, remote);
  sockaddr_nl kernel{};
  kernel.nl_family = AF_NETLINK;
  if (::sendto(netlink.get(), &message, sizeof message, 0,
               reinterpret_cast<const sockaddr*>(&kernel),
               sizeof kernel) != static_cast<ssize_t>(sizeof message)) {
    return LastError();
  }
  pollfd ready{netlink.get(), POLLIN, 0};
  if (::poll(&ready, 1, kAnswerTimeoutMs) != 1) return Error::kIo;
  char answer[8192];
  const ssize_t received = ::recv(netlink.get(), answer, sizeof answer, 0);
  if (received < 0) return LastError();
  const auto size = static_cast<std::size_t>(received);
  constexpr std::size_t kHeaderLength = NLMSG_ALIGN(sizeof(nlmsghdr));
  // Every length in the answer is checked against what arrived before use.
  for (std::size_t offset = 0; offset < size && size - offset >= kHeaderLength;) {
    nlmsghdr header;
    std::memcpy(&header, answer + offset, sizeof header);
    if (header.nlmsg_len < kHeaderLength || header.nlmsg_len > size - offset) break;
    const char* payload = answer + offset + kHeaderLength;
    const std::size_t payload_size = header.nlmsg_len - kHeaderLength;
    offset += NLMSG_ALIGN(header.nlmsg_len);
    if (header.nlmsg_type == NLMSG_ERROR) {
      nlmsgerr error;
      if (payload_size < sizeof error) return Error::kIo;
      std::memcpy(&error, payload, sizeof error);
      return error.error == 0 ? Error::kIo : ErrorFromErrno(-error.error);
    }
    inet_diag_msg found;
    if (header.nlmsg_type != SOCK_DIAG_BY_FAMILY || payload_size < sizeof found) continue;
    std::memcpy(&found, payload, sizeof found);
    if (found.idiag_family == AF_INET && SameSocket(found.id, message.request.id)) {
      return static_cast<std::uint32_t>(found.idiag_uid);
    }
  }
  return Error::kNotFound;
}

}  // namespace platform
