// Child process for the share block tests; it plays a server or a client of
// the library LIBRARY (an ASCII path). Commands:
//   server LIBRARY          reset a stale count, raise the server count, print
//                           "claimed=<0|1> servers=N tick=T", wait for end of
//                           stdin, lower the count
//   client LIBRARY N        raise the client count N times (holding the client
//                           presence lock), refresh the tick,
//                           print "clients=N tick=T", wait for end of stdin
//   instance LIBRARY        claim the library as a server process does, print
//                           "library=<0|1> servers=N", wait for end of stdin
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "interface/bidi_share.h"
#include "interface/instance_names.h"
#include "server/server_instance.h"

static void WaitForEndOfInput() {
  while (std::fgetc(stdin) != EOF) {
  }
}

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  const std::string narrow = argv[2];
  const std::u16string library(narrow.begin(), narrow.end());
  if (std::strcmp(argv[1], "instance") == 0) {
    ServerInstance instance(library.c_str());
    std::printf("library=%d servers=%u\n", instance.library() != nullptr ? 1 : 0,
                instance.share().ServerCount());
    std::fflush(stdout);
    WaitForEndOfInput();
    return 0;
  }
  CBiDiShare share(kBiDiShareMappingGuid, library.c_str());
  if (std::strcmp(argv[1], "server") == 0) {
    const bool claimed = share.ResetStaleServerCount();
    const std::uint32_t servers = share.IncrementServerCount();
    std::printf("claimed=%d servers=%u tick=%u\n", claimed ? 1 : 0, servers, share.ReferenceTick());
    std::fflush(stdout);
    WaitForEndOfInput();
    share.DecrementServerCount();
    return 0;
  }
  if (std::strcmp(argv[1], "client") == 0 && argc == 4) {
    for (int i = std::atoi(argv[3]); i > 0; --i) share.IncrementClientCount();
    share.RefreshReferenceTick();
    std::printf("clients=%u tick=%u\n", share.ClientCount(), share.ReferenceTick());
    std::fflush(stdout);
    WaitForEndOfInput();
    return 0;
  }
  return 2;
}
