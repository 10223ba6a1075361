// Sockets handed over by a service manager (the LISTEN_FDS / LISTEN_PID
// protocol) and the check that one is exactly the Unix endpoint this
// process would have created itself.
#ifndef BIDI_PLATFORM_SOCKET_ACTIVATION_H
#define BIDI_PLATFORM_SOCKET_ACTIVATION_H

#include <string>
#include <vector>

#include "platform/unique_handle.h"

namespace platform {

/// The descriptors handed to this process, made close-on-exec; the
/// variables of the protocol are removed so children do not take them too.
/// Empty when nothing was handed over (or it was meant for another process).
std::vector<UniqueFd> TakeHandedOverSockets();

/// Why \p fd is not a listening Unix stream socket bound to \p path, a
/// socket file of ours with mode 0600; empty when it is. \p path lies in the
/// runtime directory, which the caller has already checked.
std::string CheckHandedOverEndpoint(int fd, const std::string& path);

}  // namespace platform

#endif  // BIDI_PLATFORM_SOCKET_ACTIVATION_H
