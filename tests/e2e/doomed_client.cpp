// doomed_client LIBRARY PPD ADDRESS CONNECTIONS [keep]: a client process for
// a test to kill. Opens CONNECTIONS printers at ADDRESS through BiDiClient on
// the library's running server (never starting one), connects each, with
// "keep" keeps the server alive, prints "open", then asks the first one for
// its features (a fetch the test makes slow) and waits for end of input.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "client/bidi_client.h"

static std::u16string Wide(const std::string& text) { return std::u16string(text.begin(), text.end()); }

int main(int argc, char** argv) {
  if (argc != 5 && !(argc == 6 && std::string(argv[5]) == "keep")) return 2;
  int connections = std::atoi(argv[4]);
  if (connections < 1 || connections > 100) return 2;
  bidi_client::ClientOptions options;
  options.library_path = argv[1];
  bidi_client::BiDiClient client(options);
  std::vector<bidi_client::Printer> printers;
  for (int i = 0; i < connections; ++i) {
    auto printer = client.Open(Wide(argv[2]), Wide(argv[3]));
    if (!printer) return 1;
    auto connected = printer->IsConnected();
    if (!connected || !*connected) return 1;
    printers.push_back(std::move(printer).value());
  }
  client.SetKeepAlive(argc == 6);
  std::puts("open");
  std::fflush(stdout);
  (void)printers.front().GetData(bidi_client::kDataSetFeatures);
  while (std::getchar() != EOF) {
  }
  return 0;
}
