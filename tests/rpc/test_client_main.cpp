// rpc_test_client ENDPOINT COUNT
// Opens COUNT context handles through its own association, prints "opened",
// then waits for its standard input to close (a test kills it first).
#include <cstdio>
#include <cstdlib>

#include "test_interface.h"

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  rpc::Client client(argv[1], bidi::test::kTestSyntax);
  int count = std::atoi(argv[2]);
  for (int i = 0; i < count; ++i) {
    rpc::ContextHandle handle;
    if (bidi::test::Open(client, u"child", handle) != rpc::Status::kOk || handle.IsNull()) return 3;
  }
  std::printf("opened\n");
  std::fflush(stdout);
  while (std::getchar() != EOF) {
  }
  return 0;
}
