// Sockets handed over by a service manager, and the check of the endpoint.
#include "platform/socket_activation.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <systemd/sd-daemon.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/unix.h"

namespace platform {

// Takes over the descriptors a service manager passed in and tests whether one of them is the
// expected endpoint. Each descriptor gets an owner straight away, so those the caller does not
// keep are closed with the vector. The check works from the socket inwards to its file: kind of
// socket, listening state, bound address, then the file's owner and mode. It returns the first
// mismatch as text, and an empty string means that everything matched.
std::vector<UniqueFd> TakeHandedOverSockets() {
  std::vector<UniqueFd> fds;
  char** names = nullptr;
  // The first argument removes the protocol's environment variables. A negative count, which
  // reports an error, runs neither loop and gives an empty vector.
  const int count = sd_listen_fds_with_names(1, &names);
  for (int index = 0; index < count; ++index) {
    const int fd = SD_LISTEN_FDS_START + index;
    ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    fds.emplace_back(fd);
  }
  // The names are not used, but the library allocates the array and each string for the caller to
  // free.
  if (names != nullptr) {
    for (int index = 0; index < count; ++index) std::free(names[index]);
    std::free(names);
  }
  return fds;
}

// Returns the error text, or an empty string when value has been filled in.
static std::string SocketOption(int fd, int option, int& value) {
  socklen_t length = sizeof value;
  if (::getsockopt(fd, SOL_SOCKET, option, &value, &length) != 0) return std::strerror(errno);
  return {};
}

std::string CheckHandedOverEndpoint(int fd, const std::string& path) {
  int value = 0;
  if (std::string error = SocketOption(fd, SO_DOMAIN, value); !error.empty())
    return "descriptor " + std::to_string(fd) + " is not a socket: " + error;
  if (value != AF_UNIX) return "the handed-over socket is not a Unix socket";
  if (std::string error = SocketOption(fd, SO_TYPE, value); !error.empty() || value != SOCK_STREAM)
    return "the handed-over socket is not a stream socket";
  if (std::string error = SocketOption(fd, SO_ACCEPTCONN, value); !error.empty() || value == 0)
    return "the handed-over socket is not listening";
  sockaddr_un address{};
  socklen_t length = sizeof address;
  if (::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
    return std::string("cannot read the handed-over socket's address: ") + std::strerror(errno);
  const std::size_t offset = offsetof(sockaddr_un, sun_path);
  // An unnamed socket reports a length that ends before sun_path, which gives an empty name here.
  // strnlen stops at the reported length because the path need not end in a NUL.
  const std::string bound = length > offset ? std::string(address.sun_path, strnlen(address.sun_path, length - offset))
                                            : std::string();
  if (bound != path) return "the handed-over socket is bound to '" + bound + "', not to " + path;
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode))
    return "the handed-over socket's file " + path + " is missing";
  if (st.st_uid != ::geteuid()) return "the handed-over socket's file " + path + " is not ours";
  // The mask keeps the setuid, setgid and sticky bits as well, so a mode such as 01600 is refused
  // too.
  if ((st.st_mode & 07777) != 0600) {
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
    return "the handed-over socket's file " + path + " has mode " + mode + ", not 0600";
  }
  return {};
}

}  // namespace platform
