// Child processes of the tests: run to the end, echoed, or started and heard.
#include "support/child_process.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "support/scratch_dir.h"

namespace bidi::test {

// Spawns programs through platform::Process in three ways. RunProgram has /bin/sh redirect both
// streams into files of a scratch directory, waits, and reads them back before the directory is
// removed on return. RunEchoed drains a stdout pipe line by line and waits only after that.
// StartAndHear takes just the first line and hands the child, with both pipes, to the caller.
ProgramRun RunProgram(const std::string& path, const std::vector<std::string>& arguments,
                      const platform::SpawnOptions& options) {
  // The shell sends both streams to files, so that neither pipe can fill up
  // and a last line without its newline is kept.
  const ScratchDir capture("bidi-run");
  // With -c the word after the script becomes $0, here the program, and the later ones become $@,
  // so arguments with spaces or quotes arrive unsplit. exec replaces the shell, so Wait reports
  // the program's own status.
  std::vector<std::string> shell{"-c", "exec \"$0\" \"$@\" >\"$BIDI_TEST_STDOUT\" 2>\"$BIDI_TEST_STDERR\"", path};
  shell.insert(shell.end(), arguments.begin(), arguments.end());
  platform::SpawnOptions through_shell = options;
  through_shell.environment.emplace_back("BIDI_TEST_STDOUT", capture.Path("stdout").string());
  through_shell.environment.emplace_back("BIDI_TEST_STDERR", capture.Path("stderr").string());
  ProgramRun run;
  platform::Result<platform::Process> process = platform::Process::Spawn("/bin/sh", shell, through_shell);
  if (!process) return run;
  run.exit_code = process->Wait();
  run.out = ReadFile(capture.Path("stdout"));
  run.err = ReadFile(capture.Path("stderr"));
  return run;
}

int RunEchoed(const std::string& path, const std::vector<std::string>& arguments, const std::string& tag) {
  platform::SpawnOptions options;
  options.pipe_stdout = true;
  platform::Result<platform::Process> process = platform::Process::Spawn(path, arguments, options);
  if (!process) return -1;
  while (std::optional<std::string> line = process->ReadLine()) std::printf("%s: %s\n", tag.c_str(), line->c_str());
  // ReadLine has returned nullopt by now, so the child cannot be stuck writing into a full pipe
  // while it is waited for.
  return process->Wait();
}

std::optional<platform::Process> StartAndHear(const std::string& path, const std::vector<std::string>& arguments,
                                              std::string& first_line, platform::SpawnOptions options) {
  options.pipe_stdin = true;
  options.pipe_stdout = true;
  platform::Result<platform::Process> child = platform::Process::Spawn(path, arguments, options);
  if (!child) {
    ADD_FAILURE() << "cannot start " << path;
    return std::nullopt;
  }
  first_line = child->ReadLine().value_or("");
  return std::move(child).value();
}

}  // namespace bidi::test
