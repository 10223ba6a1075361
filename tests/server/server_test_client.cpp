// A client a test can kill: opens a connection to ADDRESS on the simulated
// library's server, connects it, prints "open", then waits for end of input.
#include <cstdio>

#include "server_process.h"

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  std::u16string address;
  for (const char* c = argv[1]; *c; ++c) address.push_back(static_cast<char16_t>(*c));
  bidi::test::BiDiCaller caller;
  rpc::ContextHandle handle = caller.Open(u"/nonexistent.ppd", address);
  if (handle.IsNull()) return 1;
  if (caller.LongCall(bidi_interface::Op::kBiDiIsConnected, handle) != 1) return 1;
  std::puts("open");
  std::fflush(stdout);
  while (std::getchar() != EOF) {
  }
  return 0;
}
