// Stream sockets for the RPC runtime: a Unix socket in the runtime directory
// and TCP on 127.0.0.1, with the peer's user id (on both), timed sends and receives,
// and the shutdown that wakes a thread blocked on a socket.
//
// Every socket is created close-on-exec; sends never raise SIGPIPE. TCP
// sockets are bound to and connect to 127.0.0.1 only, with Nagle off.
#ifndef BIDI_PLATFORM_SOCKET_H
#define BIDI_PLATFORM_SOCKET_H

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "platform/result.h"
#include "platform/unique_handle.h"

namespace platform {

/// A negative timeout waits forever.
inline constexpr int kWaitForever = -1;

/// Listens on the Unix stream socket \p path with mode 0600. A socket file
/// left by a dead process is replaced; one that still accepts connections,
/// or a path that is not a socket, is refused (kUnsafe). kInvalidArgument
/// when the path does not fit a socket address.
Result<UniqueFd> ListenUnix(const std::string& path);
/// Removes the Unix socket file \p path left by ListenUnix (nothing else).
void RemoveSocketFile(const std::string& path);
/// Listens on 127.0.0.1:\p port (0 picks a free port, see LocalPort).
Result<UniqueFd> ListenTcpLoopback(std::uint16_t port);
/// The local port of a TCP socket.
Result<std::uint16_t> LocalPort(int fd);

Result<UniqueFd> ConnectUnix(const std::string& path);
Result<UniqueFd> ConnectTcpLoopback(std::uint16_t port);
/// Waits for and accepts one connection on \p listener.
Result<UniqueFd> Accept(int listener);

/// The user id at the other end of a connected socket: SO_PEERCRED for a
/// Unix socket; for an IPv4 TCP socket, the owner of the peer's socket as the
/// kernel's socket diagnostics report it (kNotFound when the peer is not a
/// socket on this host). kUnsupported for other sockets.
Result<std::uint32_t> PeerUid(int fd);
/// The effective user id of this process.
std::uint32_t EffectiveUid();

/// Sends all of \p data, waiting at most \p timeout_ms for room each time the
/// socket is full. kIo when the peer is gone or the time ran out.
/// \param [out] sent when given, how many bytes went out (also on failure).
Status SendAll(int fd, std::span<const std::byte> data, int timeout_ms, std::size_t* sent = nullptr);

enum class ReceiveStatus { kData, kClosed, kTimeout, kError };
/// Receives at least one and at most \p buffer.size() bytes, waiting at most
/// \p timeout_ms for the first (kWaitForever: as long as the socket's own
/// receive time-out, see SetReceiveTimeout). kClosed at end of stream, after
/// a reset or after ShutdownReceive. \param [out] received bytes stored when
/// kData.
ReceiveStatus Receive(int fd, std::span<std::byte> buffer, int timeout_ms, std::size_t& received);
/// Bounds every later wait of a blocking receive on \p fd to \p timeout_ms
/// (SO_RCVTIMEO), so that one system call both waits and receives;
/// kWaitForever lifts the bound. 0 is taken as the shortest bound there is.
Status SetReceiveTimeout(int fd, int timeout_ms);

/// Shuts the receiving side down: a thread blocked receiving on \p fd sees
/// end of stream, while sends still work. The descriptor stays open (its
/// owner closes it).
void ShutdownReceive(int fd);

/// True when \p fd is readable or at end of stream right now (for a client
/// to notice, before sending, that its server went away).
bool ReadableNow(int fd);

/// Waits until one of \p fds is readable, at most \p timeout_ms. Returns the
/// index of the first readable one, or -1 on timeout.
Result<int> WaitReadable(std::span<const int> fds, int timeout_ms);

/// A descriptor that WaitReadable sees as readable once Wake() was called
/// (an eventfd); used to stop a thread waiting for connections.
class Waker {
 public:
  static Result<Waker> Create();
  void Wake();
  int fd() const { return fd_.get(); }

 private:
  explicit Waker(UniqueFd fd) : fd_(std::move(fd)) {}
  UniqueFd fd_;
};

}  // namespace platform

#endif  // BIDI_PLATFORM_SOCKET_H
