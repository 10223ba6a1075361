// bidi-server LIBRARY: the bidi server process for one device library.
#include <cstdio>
#include <string>

#include "command_words.h"
#include "server/server_main.h"

// Turns the command line into one call of BiDiServerMain. SplitCommandWords sorts the words,
// --help and --version are answered before the operand count is checked, and the single operand
// left goes on in an argv of its own, whose result becomes the exit status.
static const char kUsage[] =
    "usage: bidi-server [--help] [--version] LIBRARY\n"
    "\n"
    "Serves IBiDiServer for the device library LIBRARY (a shared object) on the\n"
    "Unix socket named after the library's file title in the runtime directory,\n"
    "or on the listening socket a service manager hands over (LISTEN_FDS), which\n"
    "must be that same socket. Only one server serves a library file title; a\n"
    "second one exits at once. The server stops once no client called for 60 s.\n"
    "\n"
    "Settings (environment):\n"
    "  BIDI_RUNTIME_DIR    where named objects and the endpoint live\n"
    "                      (default $XDG_RUNTIME_DIR/bidi, else /tmp/bidi-UID)\n"
    "  BIDI_ANSI_CODEPAGE  the ANSI code page of the option model (default 1252)\n"
    "  BIDI_PASSPHRASE     pass phrase of the password cipher\n"
    "  BIDI_TCP_PORT       also listen on 127.0.0.1:PORT (default off)\n"
    "\n"
    "Exit status: 0 stopped when idle, or another server serves the library, or\n"
    "the library or the runtime directory is unusable (one line on standard\n"
    "error says why); 1 a handed-over socket refused; 2 usage error.\n";

// Neither option takes a value, so "--help=x" is a usage error; the 0 means --version has no short
// form.
static constexpr OptionRule kOptions[] = {{"help", 'h', false}, {"version", 0, false}};

int main(int argc, char** argv) {
  std::string error;
  std::optional<CommandWords> words = SplitCommandWords(argc, argv, kOptions, error);
  if (!words) return UsageError("bidi-server", error);
  if (words->Has("help")) return std::fputs(kUsage, stdout) < 0 ? 1 : 0;
  if (words->Has("version")) return PrintVersion("bidi-server");
  // Words on both sides of "--" count, so "bidi-server -- -x.so" can name a library that begins
  // with a dash.
  const std::vector<std::string> operands = words->AllOperands();
  if (operands.size() != 1) {
    return UsageError("bidi-server", operands.empty() ? "no device library given" : "only one device library");
  }
  // The pointer into operands stays valid because operands outlives the call. The closing nullptr
  // keeps the argv convention and is not counted in the 2.
  char* server_argv[] = {argv[0], const_cast<char*>(operands[0].c_str()), nullptr};
  return BiDiServerMain(2, server_argv);
}
