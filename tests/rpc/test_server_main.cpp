// rpc_test_server NAME [--tcp] [--timeout MS] [--idle MS] [--max-calls N]
// Serves the test interface on the Unix endpoint NAME (and on loopback TCP
// with --tcp or BIDI_TCP_PORT), prints "ready <tcp port>" once clients can
// connect, and exits 0 when a client calls Shutdown.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "test_interface.h"

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  rpc::ServerOptions options;
  bool tcp = false;
  size_t max_calls = 20;
  for (int i = 2; i < argc; ++i) {
    if (std::strcmp(argv[i], "--tcp") == 0) {
      tcp = true;
    } else if (std::strcmp(argv[i], "--timeout") == 0 && i + 1 < argc) {
      options.receive_timeout_ms = std::atoi(argv[++i]);
    } else if (std::strcmp(argv[i], "--idle") == 0 && i + 1 < argc) {
      options.idle_timeout_ms = std::atoi(argv[++i]);
    } else if (std::strcmp(argv[i], "--max-calls") == 0 && i + 1 < argc) {
      max_calls = static_cast<size_t>(std::atoi(argv[++i]));
    } else {
      return 2;
    }
  }
  rpc::Server server(options);
  if (server.UseUnixEndpoint(argv[1]) != rpc::Status::kOk) return 3;
  if (server.UseTcpEndpointFromEnvironment() != rpc::Status::kOk) return 3;
  if (tcp && server.UseTcpEndpoint(0) != rpc::Status::kOk) return 3;
  if (server.RegisterInterface(bidi::test::TestInterface(server)) != rpc::Status::kOk) return 4;
  std::printf("ready %u\n", static_cast<unsigned>(server.TcpPort()));
  std::fflush(stdout);
  return server.Listen(max_calls) == rpc::Status::kOk ? 0 : 5;
}
