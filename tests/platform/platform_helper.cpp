// Child process for the cross-process tests. Commands:
//   hold-mutex NAME     lock, print "locked", wait for end of stdin, unlock
//   try-mutex NAME      print "acquired" or "timeout" for a zero-time-out lock
//   open-block NAME [A B C]
//                       open, print "created=<0|1> w0 w1 w2", store A B C if
//                       given, print "ready", wait for end of stdin
//   acp                 print the thread ANSI code page
//   write-file PATH TEXT
//                       write TEXT to PATH (created) and exit
//   report-ready        take the ready pipe, write "taken" into it (or
//                       "left" when the variable is still there) and exit
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/code_page.h"
#include "platform/named_mutex.h"
#include "platform/ready_pipe.h"
#include "platform/shared_block.h"

namespace {

void WaitForEndOfInput() {
  while (std::fgetc(stdin) != EOF) {
  }
}

void Say(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

int HoldMutex(const char* name) {
  auto mutex = platform::NamedMutex::Open(name);
  if (!mutex || (*mutex)->Lock() != platform::WaitResult::kAcquired) return 2;
  Say("locked");
  WaitForEndOfInput();
  return (*mutex)->Unlock() ? 0 : 3;
}

int TryMutex(const char* name) {
  auto mutex = platform::NamedMutex::Open(name);
  if (!mutex) return 2;
  bool acquired = (*mutex)->Lock(platform::Milliseconds(0)) == platform::WaitResult::kAcquired;
  Say(acquired ? "acquired" : "timeout");
  if (acquired) (*mutex)->Unlock();
  return 0;
}

int OpenBlock(int argc, char** argv) {
  auto block = platform::SharedBlock::Open(argv[2]);
  if (!block) return 2;
  Say("created=" + std::to_string(block->created() ? 1 : 0) + " " +
      std::to_string(block->Load(0)) + " " + std::to_string(block->Load(1)) + " " +
      std::to_string(block->Load(2)));
  for (int i = 0; i < 3 && i + 3 < argc; ++i) {
    block->Store(static_cast<std::size_t>(i), static_cast<std::uint32_t>(std::atoll(argv[i + 3])));
  }
  Say("ready");
  WaitForEndOfInput();
  return 0;
}

int ReportReady() {
  platform::UniqueFd ready = platform::TakeReadyPipe();
  if (!ready) return 1;
  const std::string word = std::getenv(platform::kReadyPipeVariable) == nullptr ? "taken" : "left";
  return ::write(ready.get(), word.data(), word.size()) == static_cast<ssize_t>(word.size()) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::string(argv[1]) == "acp") {
    Say(std::to_string(platform::ThreadAnsiCodePage()));
    return 0;
  }
  if (argc == 2 && std::string(argv[1]) == "report-ready") return ReportReady();
  if (argc < 3) return 1;
  std::string command = argv[1];
  if (command == "hold-mutex") return HoldMutex(argv[2]);
  if (command == "try-mutex") return TryMutex(argv[2]);
  if (command == "open-block") return OpenBlock(argc, argv);
  if (command == "write-file" && argc == 4) {
    std::FILE* file = std::fopen(argv[2], "w");
    if (file == nullptr) return 2;
    std::fputs(argv[3], file);
    return std::fclose(file) == 0 ? 0 : 2;
  }
  return 1;
}
