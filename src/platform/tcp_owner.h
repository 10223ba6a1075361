// Private to src/platform: the owner of a TCP socket on this host, asked of
// the kernel's socket diagnostics (NETLINK_SOCK_DIAG). TCP has no
// SO_PEERCRED; for a loopback peer the kernel still knows who made its socket.
#ifndef BIDI_PLATFORM_TCP_OWNER_H
#define BIDI_PLATFORM_TCP_OWNER_H

#include <netinet/in.h>

#include <cstdint>

#include "platform/result.h"

namespace platform {

/// The user id that owns the IPv4 TCP socket whose own end is \p local and
/// whose other end is \p remote (addresses and ports exactly). kNotFound when
/// the kernel knows no such socket on this host; other errors when it cannot
/// be asked.
Result<std::uint32_t> TcpSocketOwner(const sockaddr_in& local, const sockaddr_in& remote);

}  // namespace platform

#endif  // BIDI_PLATFORM_TCP_OWNER_H
