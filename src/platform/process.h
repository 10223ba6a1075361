// Process: a child process started from an executable, with optional pipes
// to its standard input and output, standing in for CreateProcessW /
// TerminateProcess / GetExitCodeProcess.
//
// The child inherits no descriptor of ours besides the pipes asked for (all
// of ours are close-on-exec). Destroying a Process that was not waited for
// kills the child (SIGKILL) and reaps it, so no zombie is left behind.
#ifndef BIDI_PLATFORM_PROCESS_H
#define BIDI_PLATFORM_PROCESS_H

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/result.h"
#include "platform/unique_handle.h"

namespace platform {

/// How to start a child.
struct SpawnOptions {
  bool pipe_stdin = false;   ///< the child's stdin is a pipe until CloseInput
  bool pipe_stdout = false;  ///< ReadLine reads the child's stdout
  /// Variables set (or replaced) in the child's environment.
  std::vector<std::pair<std::string, std::string>> environment;
};

class Process {
 public:
  /// Starts \p path with \p arguments (argv[0] is \p path). Fails with the
  /// exec's error: kNotFound for a missing executable, kAccessDenied for one
  /// we may not run.
  static Result<Process> Spawn(const std::string& path, const std::vector<std::string>& arguments,
                               const SpawnOptions& options = {});

  Process(Process&& other) noexcept;
  Process& operator=(Process&&) = delete;
  Process(const Process&) = delete;
  ~Process();

  int id() const { return pid_; }

  /// Closes the child's stdin (the child sees end of file).
  void CloseInput() { stdin_.reset(); }
  /// Reads one line (without its '\n') from the child's stdout; nullopt at
  /// end of file, on error or without a pipe. Blocks until a line arrives.
  std::optional<std::string> ReadLine();

  /// Sends SIGKILL. Harmless after the child ended.
  void Kill();
  /// Waits for the child to end: its exit status (0-255), or 128 + the signal
  /// number when a signal ended it; -1 when it was already waited for.
  int Wait();

 private:
  Process(int pid, UniqueFd in, UniqueFd out) : pid_(pid), stdin_(std::move(in)), stdout_(std::move(out)) {}

  int pid_;  // -1 once waited for
  UniqueFd stdin_;
  UniqueFd stdout_;
  std::string pending_;  // bytes read past the last line returned
};

/// How to start a detached child.
struct DetachedOptions {
  /// Variables set (or replaced) in the child's environment.
  std::vector<std::pair<std::string, std::string>> environment;
  /// Sends the child's stdout and stderr to /dev/null instead of ours, so a
  /// reader of our output does not wait for the child to end.
  bool discard_output = false;
  /// When set, the child gets the write end of a ready pipe (see
  /// ready_pipe.h) and this gets the read end, which reads end of file once
  /// the child closed its end or ended.
  UniqueFd* ready = nullptr;
};

/// Starts \p path with \p arguments as a process of its own that outlives
/// us: in a new session, not our child (it is never left as our zombie),
/// stdin from /dev/null. Fails with the error of the exec (kNotFound for a
/// missing executable) or of the start.
Status SpawnDetached(const std::string& path, const std::vector<std::string>& arguments,
                     const DetachedOptions& options = {});

}  // namespace platform

#endif  // BIDI_PLATFORM_PROCESS_H
