// Process entry of the server.
#include "server/server_main.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "foundation/str_util.h"
#include "platform/ready_pipe.h"
#include "platform/socket_activation.h"
#include "platform/thread.h"
#include "rpc/server.h"
#include "server/bidi_server.h"
#include "server/server_routines.h"
#include "server/watchdog.h"

// At most this many calls run at once.
static constexpr std::size_t kMaxCalls = 20;

int BiDiServerMain(int argc, char** argv) {
  if (argc < 2 || argv[1] == nullptr) return 0;
  // Taken before any thread starts: it edits the environment.
  std::vector<platform::UniqueFd> handed_over = platform::TakeHandedOverSockets();
  platform::UniqueFd ready = platform::TakeReadyPipe();
  StrUtil<char16_t, char> path(CP_UTF8);
  if (path.Convert(argv[1]) == 0) return 0;
  CBiDiServer* server = GetServer(path.Result());
  // Another server of the library ends this one silently; anything else
  // that leaves nothing to serve is said.
  if (!server->Refusal().empty())
    std::fprintf(stderr, "bidi-server: %s\n", server->Refusal().c_str());
  const std::string endpoint = server->Endpoint();
  if (!server->HasLibrary() || endpoint.empty()) return 0;

  rpc::Server listener;
  if (!handed_over.empty()) {
    // A socket the service manager got wrong is refused rather than served:
    // clients would never reach a server listening somewhere else.
    std::string why = "expected one handed-over socket, got " + std::to_string(handed_over.size());
    if (handed_over.size() != 1 ||
        listener.UseHandedOverUnixEndpoint(endpoint, std::move(handed_over[0]), why) !=
            rpc::Status::kOk) {
      std::fprintf(stderr, "bidi-server: %s\n", why.c_str());
      return 1;
    }
  } else if (listener.UseUnixEndpoint(endpoint) != rpc::Status::kOk) {
    return 0;
  }
  // The loopback TCP endpoint is optional: without it the server still serves.
  (void)listener.UseTcpEndpointFromEnvironment();
  if (listener.RegisterInterface(BiDiServerInterface()) != rpc::Status::kOk) return 0;
  // Connections wait in the backlog from here on: the client that started
  // us may call.
  ready.reset();

  WatchdogIntervals intervals = WatchdogIntervals::FromEnvironment();
  auto watchdog = platform::Thread::Start(
      "watchdog", [server, &listener, intervals] { return RunWatchdog(*server, listener, intervals); });
  (void)listener.Listen(kMaxCalls);
  if (watchdog) (*watchdog)->Join();
  return 0;
}
