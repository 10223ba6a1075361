// Programs a test runs as child processes: run to their end with what they
// printed caught, run with their output echoed, or started and heard from
// once before the test talks to them.
#ifndef BIDI_TESTS_SUPPORT_CHILD_PROCESS_H
#define BIDI_TESTS_SUPPORT_CHILD_PROCESS_H

#include <optional>
#include <string>
#include <vector>

#include "platform/process.h"

namespace bidi::test {

/// What a program run to its end printed, and how it ended.
struct ProgramRun {
  int exit_code = -1;  ///< as platform::Process::Wait; -1 when it did not start
  std::string out;     ///< standard output, byte for byte
  std::string err;     ///< standard error, byte for byte
};

/// Runs \p path with \p arguments and \p options' environment to its end.
ProgramRun RunProgram(const std::string& path, const std::vector<std::string>& arguments,
                      const platform::SpawnOptions& options = {});

/// Runs \p path to its end, echoing each line of its standard output as
/// "\p tag: line"; its exit status, -1 when it did not start.
int RunEchoed(const std::string& path, const std::vector<std::string>& arguments, const std::string& tag);

/// Starts \p path with its standard input and output piped and reads the
/// first line it prints (empty at the end of its output) into \p first_line.
/// A child that does not start is a test failure, and nullopt.
std::optional<platform::Process> StartAndHear(const std::string& path, const std::vector<std::string>& arguments,
                                              std::string& first_line, platform::SpawnOptions options = {});

}  // namespace bidi::test

#endif  // BIDI_TESTS_SUPPORT_CHILD_PROCESS_H
