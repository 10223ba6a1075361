// Unix and loopback TCP stream sockets, peer credentials, bounded sends.
#include "platform/socket.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <cstring>

#include "platform/tcp_owner.h"
#include "platform/unix.h"

namespace platform {

// Opens listening, connecting and accepted stream sockets, hands each to its caller as a UniqueFd,
// and moves bytes through plain descriptors. The listeners and connectors build their address
// first, and a Unix listener also clears a dead server's file before it binds. Sends and timed
// receives share one poll helper, which tells them only whether to try the system call again, so
// that call reports any socket error. A thread that waits on several descriptors can be stopped by
// including a Waker's descriptor among them.
static constexpr int kBacklog = 128;

static Result<UniqueFd> NewSocket(int domain) {
  int fd = ::socket(domain, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return LastError();
  return UniqueFd(fd);
}

// Fills address from path, or returns false when the path cannot be stored whole. The size test
// leaves room for the terminating NUL: with Linux's 108-byte sun_path, 107 characters fit and 108
// do not. An embedded NUL is refused because the name would end there and point to another file.
static bool UnixAddress(const std::string& path, sockaddr_un& address) {
  std::memset(&address, 0, sizeof address);
  address.sun_family = AF_UNIX;
  if (path.empty() || path.size() >= sizeof address.sun_path ||
      path.find('\0') != std::string::npos)
    return false;
  std::memcpy(address.sun_path, path.data(), path.size());
  return true;
}

static sockaddr_in LoopbackAddress(std::uint16_t port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return address;
}

static void NoDelay(int fd) {
  // Responses go out in one write, but a client's request fragments and the
  // next call must not wait for delayed ACKs.
  int on = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

// A socket file at \p path: kNone when it may be replaced (nothing there, or
// a dead server's socket), kUnsafe otherwise.
static Error CheckStaleSocket(const std::string& path, const sockaddr_un& address) {
  struct stat st;
  // lstat does not follow a symbolic link, so a link at the path is judged as a link and refused
  // below as not being a socket.
  if (::lstat(path.c_str(), &st) != 0) return errno == ENOENT ? Error::kNone : LastError();
  if (!S_ISSOCK(st.st_mode)) return Error::kUnsafe;
  auto probe = NewSocket(AF_UNIX);
  if (!probe) return probe.error();
  if (::connect(probe->get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
    return Error::kUnsafe;  // a live server owns it
  // ECONNREFUSED means that the file is there but nobody listens on it. Any other failure leaves
  // the question open, so the file is kept and the error returned.
  if (errno != ECONNREFUSED) return LastError();
  // ENOENT is accepted because a file that has already gone leaves the path just as free.
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) return LastError();
  return Error::kNone;
}

Result<UniqueFd> ListenUnix(const std::string& path) {
  sockaddr_un address;
  if (!UnixAddress(path, address)) return Error::kInvalidArgument;
  // This must come before bind, which fails with EADDRINUSE on an existing file even when its
  // server is dead.
  if (Error stale = CheckStaleSocket(path, address); stale != Error::kNone) return stale;
  auto fd = NewSocket(AF_UNIX);
  if (!fd) return fd;
  // The socket is created 0600 through the umask, so no other user can
  // connect between bind and chmod.
  mode_t old_mask = ::umask(0177);
  int bound = ::bind(fd->get(), reinterpret_cast<const sockaddr*>(&address), sizeof address);
  int bind_errno = errno;
  ::umask(old_mask);
  if (bound != 0) return ErrorFromErrno(bind_errno);
  if (::chmod(path.c_str(), 0600) != 0 || ::listen(fd->get(), kBacklog) != 0) {
    // The error is taken before unlink, which may overwrite errno. The file has to go because bind
    // has already created it.
    Error error = LastError();
    ::unlink(path.c_str());
    return error;
  }
  return fd;
}

void RemoveSocketFile(const std::string& path) {
  struct stat st;
  if (::lstat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode)) ::unlink(path.c_str());
}

Result<UniqueFd> ListenTcpLoopback(std::uint16_t port) {
  auto fd = NewSocket(AF_INET);
  if (!fd) return fd;
  // Lets a restarted server bind its port while old connections on it are still in TIME_WAIT.
  int on = 1;
  ::setsockopt(fd->get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in address = LoopbackAddress(port);
  if (::bind(fd->get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(fd->get(), kBacklog) != 0)
    return LastError();
  return fd;
}

Result<std::uint16_t> LocalPort(int fd) {
  sockaddr_in address{};
  socklen_t length = sizeof address;
  if (::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) return LastError();
  if (address.sin_family != AF_INET) return Error::kUnsupported;
  return static_cast<std::uint16_t>(ntohs(address.sin_port));
}

Result<UniqueFd> ConnectUnix(const std::string& path) {
  sockaddr_un address;
  if (!UnixAddress(path, address)) return Error::kInvalidArgument;
  auto fd = NewSocket(AF_UNIX);
  if (!fd) return fd;
  if (::connect(fd->get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
    return LastError();
  return fd;
}

Result<UniqueFd> ConnectTcpLoopback(std::uint16_t port) {
  auto fd = NewSocket(AF_INET);
  if (!fd) return fd;
  sockaddr_in address = LoopbackAddress(port);
  if (::connect(fd->get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
    return LastError();
  NoDelay(fd->get());
  return fd;
}

Result<UniqueFd> Accept(int listener) {
  sockaddr_storage address{};
  socklen_t length = sizeof address;
  int fd = ::accept4(listener, reinterpret_cast<sockaddr*>(&address), &length, SOCK_CLOEXEC);
  if (fd < 0) return LastError();
  // Only TCP connections have Nagle's algorithm to turn off; accepted Unix sockets skip this.
  if (address.ss_family == AF_INET) NoDelay(fd);
  return UniqueFd(fd);
}

Result<std::uint32_t> PeerUid(int fd) {
  // The local address is read first because its family picks the method: a kernel lookup by
  // address pair for IPv4, SO_PEERCRED for Unix. sockaddr_storage is large enough for either.
  sockaddr_storage address{};
  socklen_t address_length = sizeof address;
  if (::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &address_length) != 0)
    return LastError();
  if (address.ss_family == AF_INET) {
    sockaddr_in peer{};
    socklen_t peer_length = sizeof peer;
    if (::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peer_length) != 0)
      return LastError();
    if (peer.sin_family != AF_INET) return Error::kUnsupported;
    sockaddr_in local{};
    std::memcpy(&local, &address, sizeof local);
    // The peer's socket has our two ends the other way round.
    return TcpSocketOwner(peer, local);
  }
  if (address.ss_family != AF_UNIX) return Error::kUnsupported;
  ucred credentials{};
  socklen_t length = sizeof credentials;
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0) return LastError();
  return static_cast<std::uint32_t>(credentials.uid);
}

std::uint32_t EffectiveUid() { return static_cast<std::uint32_t>(::geteuid()); }

// Waits for \p events on \p fd; false on timeout or failure.
static bool WaitFor(int fd, short events, int timeout_ms) {
  pollfd entry{fd, events, 0};
  int n;
  do {
    n = ::poll(&entry, 1, timeout_ms);
  } while (n < 0 && errno == EINTR);
  // Any reported event counts, including POLLERR and POLLHUP, which poll reports unasked. The
  // caller's next send or recv then returns the actual error or end of stream.
  return n > 0;
}

Status SendAll(int fd, std::span<const std::byte> data, int timeout_ms, std::size_t* sent) {
  const std::size_t total = data.size();
  auto report = [&] {
    // data shrinks as bytes leave, so the difference is what went out: with 10 bytes given and 6
    // still in data, 4 were sent.
    if (sent != nullptr) *sent = total - data.size();
  };
  while (!data.empty()) {
    // MSG_DONTWAIT makes a full socket fail with EAGAIN instead of blocking, which leaves the
    // waiting to WaitFor and its time limit. MSG_NOSIGNAL turns the SIGPIPE of a vanished peer
    // into an ordinary error.
    ssize_t n = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) {
      data = data.subspan(static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    // The limit applies to each wait, not to the whole transfer, so a slow peer that keeps making
    // room can stretch the call beyond timeout_ms.
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && WaitFor(fd, POLLOUT, timeout_ms))
      continue;
    report();
    return Error::kIo;
  }
  report();
  return Status();
}

ReceiveStatus Receive(int fd, std::span<std::byte> buffer, int timeout_ms, std::size_t& received) {
  received = 0;
  for (;;) {
    // Without a time limit a plain blocking receive saves the poll call.
    if (timeout_ms >= 0 && !WaitFor(fd, POLLIN, timeout_ms)) return ReceiveStatus::kTimeout;
    ssize_t n = ::recv(fd, buffer.data(), buffer.size(), 0);
    if (n > 0) {
      received = static_cast<std::size_t>(n);
      return ReceiveStatus::kData;
    }
    if (n == 0) return ReceiveStatus::kClosed;
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) return ReceiveStatus::kTimeout;  // SO_RCVTIMEO
    // A reset is reported like an orderly close, so callers handle a vanished peer in one place.
    return errno == ECONNRESET ? ReceiveStatus::kClosed : ReceiveStatus::kError;
  }
}

void ShutdownReceive(int fd) { ::shutdown(fd, SHUT_RD); }

Status SetReceiveTimeout(int fd, int timeout_ms) {
  timeval limit{};  // zero: no bound
  if (timeout_ms >= 0) {
    // Splits milliseconds into seconds and microseconds: 1500 gives 1 s and 500000 us.
    limit.tv_sec = timeout_ms / 1000;
    limit.tv_usec = timeout_ms % 1000 * 1000;
    // An all-zero timeval would mean no limit, so a timeout of 0 becomes one microsecond.
    if (timeout_ms == 0) limit.tv_usec = 1;
  }
  if (::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit) != 0) return LastError();
  return Status();
}

bool ReadableNow(int fd) { return WaitFor(fd, POLLIN, 0); }

Result<int> WaitReadable(std::span<const int> fds, int timeout_ms) {
  constexpr std::size_t kMaxFds = 8;
  if (fds.size() > kMaxFds) return Error::kInvalidArgument;
  pollfd entries[kMaxFds];
  for (std::size_t i = 0; i < fds.size(); ++i) entries[i] = pollfd{fds[i], POLLIN, 0};
  int n;
  do {
    n = ::poll(entries, fds.size(), timeout_ms);
  } while (n < 0 && errno == EINTR);
  if (n < 0) return LastError();
  // The lowest index wins when several descriptors are ready, so the order of fds sets their
  // priority. Hangups and errors count as ready too.
  for (std::size_t i = 0; i < fds.size(); ++i)
    if (entries[i].revents != 0) return static_cast<int>(i);
  return -1;
}

Result<Waker> Waker::Create() {
  // Non-blocking, so that Wake cannot stall on a full counter. No method of Waker reads the
  // counter, so the descriptor stays readable after the first Wake.
  int fd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (fd < 0) return LastError();
  return Waker(UniqueFd(fd));
}

void Waker::Wake() {
  std::uint64_t one = 1;
  ssize_t n = ::write(fd_.get(), &one, sizeof one);
  (void)n;  // a full counter is already readable
}

}  // namespace platform
