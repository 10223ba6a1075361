// Starting child processes, with pipes or detached.
#include "platform/process.h"

#include "platform/ready_pipe.h"
#include "platform/unix.h"

namespace platform {

namespace {
// Both ends of a pipe; the child's end is dup2'ed into place by posix_spawn.
struct Pipe {
  UniqueFd read;
  UniqueFd write;
};
}  // namespace

// O_CLOEXEC is set in the same call that makes the pipe, so a child started from another thread in
// between cannot inherit either end.
static Result<Pipe> MakePipe() {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return LastError();
  return Pipe{UniqueFd(fds[0]), UniqueFd(fds[1])};
}

// The parent's environment with \p overrides applied.
static std::vector<std::string> ChildEnvironment(
    const std::vector<std::pair<std::string, std::string>>& overrides) {
  std::vector<std::string> result;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    std::string_view text(*entry);
    bool replaced = false;
    for (const auto& [name, value] : overrides) {
      // The '=' must follow the whole name: an override of PATH drops "PATH=/bin" but keeps
      // "PATHEXT=x". The size test comes first and keeps the index in range.
      replaced = replaced || (text.size() > name.size() && text.substr(0, name.size()) == name &&
                              text[name.size()] == '=');
    }
    if (!replaced) result.emplace_back(text);
  }
  for (const auto& [name, value] : overrides) result.push_back(name + "=" + value);
  return result;
}

// The pointers aim into the given strings and end with the null that exec needs, so the strings
// must outlive them and must not be changed or added to afterwards.
static std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (std::string& s : strings) pointers.push_back(s.data());
  pointers.push_back(nullptr);
  return pointers;
}

// argv and envp of a child, owned together.
namespace {
// The pointer arrays refer to the string vectors beside them. Moving the struct keeps the strings
// where they are; a copy would still point into the source's strings.
struct CommandLine {
  std::vector<std::string> argv_strings;
  std::vector<std::string> env_strings;
  std::vector<char*> argv;
  std::vector<char*> envp;
};
}  // namespace

static CommandLine MakeCommandLine(
    const std::string& path, const std::vector<std::string>& arguments,
    const std::vector<std::pair<std::string, std::string>>& environment) {
  CommandLine line;
  line.argv_strings.push_back(path);
  line.argv_strings.insert(line.argv_strings.end(), arguments.begin(), arguments.end());
  line.env_strings = ChildEnvironment(environment);
  // Pointers are taken only once both string vectors are complete, since growing a vector can
  // relocate its strings.
  line.argv = Pointers(line.argv_strings);
  line.envp = Pointers(line.env_strings);
  return line;
}

Result<Process> Process::Spawn(const std::string& path, const std::vector<std::string>& arguments,
                               const SpawnOptions& options) {
  Pipe in, out;
  if (options.pipe_stdin) {
    Result<Pipe> pipe = MakePipe();
    if (!pipe) return pipe.error();
    in = std::move(*pipe);
  }
  if (options.pipe_stdout) {
    Result<Pipe> pipe = MakePipe();
    if (!pipe) return pipe.error();
    out = std::move(*pipe);
  }
  posix_spawn_file_actions_t actions;
  if (::posix_spawn_file_actions_init(&actions) != 0) return Error::kNoMemory;
  // The copy made by dup2 loses close-on-exec, so the child keeps descriptors 0 and 1 while the
  // original pipe ends close at exec.
  if (in.read) ::posix_spawn_file_actions_adddup2(&actions, in.read.get(), STDIN_FILENO);
  if (out.write) ::posix_spawn_file_actions_adddup2(&actions, out.write.get(), STDOUT_FILENO);

  CommandLine line = MakeCommandLine(path, arguments, options.environment);
  pid_t pid = -1;
  int rc = ::posix_spawn(&pid, path.c_str(), &actions, nullptr, line.argv.data(), line.envp.data());
  ::posix_spawn_file_actions_destroy(&actions);
  // posix_spawn returns the error number itself instead of setting errno.
  if (rc != 0) return ErrorFromErrno(rc);
  // Only our ends move into the Process. The child's ends close on return, without which ReadLine
  // would never see end of file.
  return Process(pid, std::move(in.write), std::move(out.read));
}

// The source's pid becomes -1, so its destructor does not kill the child that now belongs to this
// object.
Process::Process(Process&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)),
      stdin_(std::move(other.stdin_)),
      stdout_(std::move(other.stdout_)),
      pending_(std::move(other.pending_)) {}

Process::~Process() {
  if (pid_ < 0) return;
  // Killing comes before waiting: stdin_ is still open here, so a child reading until end of file
  // would otherwise block Wait forever.
  Kill();
  Wait();
}

std::optional<std::string> Process::ReadLine() {
  if (!stdout_) return std::nullopt;
  for (;;) {
    std::size_t newline = pending_.find('\n');
    if (newline != std::string::npos) {
      std::string line = pending_.substr(0, newline);
      // If a read brought "ab\ncd", "ab" is returned and "cd" stays in pending_ to begin the next
      // line.
      pending_.erase(0, newline + 1);
      return line;
    }
    char chunk[256];
    ssize_t n = ::read(stdout_.get(), chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return std::nullopt;
    pending_.append(chunk, static_cast<std::size_t>(n));
  }
}

void Process::Kill() {
  // The guard matters because kill with -1 would signal every process we are permitted to signal.
  if (pid_ > 0) ::kill(pid_, SIGKILL);
}

int Process::Wait() {
  if (pid_ < 0) return -1;
  int status = 0;
  while (::waitpid(pid_, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  // Cleared only after a successful reap, since the system may then give the number to another
  // process.
  pid_ = -1;
  // A child ended by SIGKILL (9) yields 137.
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return WEXITSTATUS(status);
}

// Runs in the middle process between fork and exit: only async-signal-safe
// calls. The grandchild reports a failed exec as its errno on \p report and
// keeps \p ready (when not -1) across the exec.
[[noreturn]] static void RunDetached(const char* path, char* const* argv, char* const* envp,
                                     int null_fd, bool discard_output, int report, int ready) {
  if (::setsid() < 0) ::_exit(1);
  pid_t grandchild = ::fork();
  // The middle process exits at once, which orphans the grandchild so that we never have to reap
  // it. Not being session leader, the grandchild cannot acquire a controlling terminal by opening
  // one.
  if (grandchild != 0) ::_exit(grandchild < 0 ? 1 : 0);
  ::dup2(null_fd, STDIN_FILENO);
  if (discard_output) {
    ::dup2(null_fd, STDOUT_FILENO);
    ::dup2(null_fd, STDERR_FILENO);
  }
  if (ready >= 0 && ::fcntl(ready, F_SETFD, 0) != 0) ::_exit(127);
  ::execve(path, argv, envp);
  // Saved first because write may change errno.
  int err = errno;
  ssize_t ignored = ::write(report, &err, sizeof err);
  (void)ignored;
  ::_exit(127);
}

Status SpawnDetached(const std::string& path, const std::vector<std::string>& arguments,
                     const DetachedOptions& options) {
  // c_str() would cut the path at an embedded NUL and start a different file.
  if (path.empty() || path.find('\0') != std::string::npos) return Error::kInvalidArgument;
  std::vector<std::pair<std::string, std::string>> environment = options.environment;
  Pipe ready;
  if (options.ready != nullptr) {
    Result<Pipe> pipe = MakePipe();
    if (!pipe) return pipe.error();
    ready = std::move(*pipe);
    // Fork keeps descriptor numbers, so our number for the write end is also valid in the child.
    environment.emplace_back(kReadyPipeVariable, std::to_string(ready.write.get()));
  }
  // Built before the fork because allocating memory is not async-signal-safe.
  CommandLine line = MakeCommandLine(path, arguments, environment);
  UniqueFd null_fd(::open("/dev/null", O_RDWR | O_CLOEXEC));
  if (!null_fd) return LastError();
  Result<Pipe> report = MakePipe();
  if (!report) return report.error();
  pid_t middle = ::fork();
  if (middle < 0) return LastError();
  if (middle == 0) {
    RunDetached(path.c_str(), line.argv.data(), line.envp.data(), null_fd.get(),
                options.discard_output, report->write.get(), ready.write ? ready.write.get() : -1);
  }
  // While our own write end stayed open, the read below could never reach end of file after a
  // successful exec.
  report->write.reset();
  // Our write end closes on return: only the child's can keep the pipe open.
  if (options.ready != nullptr) *options.ready = std::move(ready.read);
  int status = 0;
  while (::waitpid(middle, &status, 0) < 0) {
    if (errno != EINTR) return LastError();
  }
  // The middle process exits with 1 when setsid or the second fork failed; no grandchild runs
  // then.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return Error::kIo;
  // The pipe closes on a successful exec (close-on-exec); otherwise it
  // carries the exec's errno.
  int err = 0;
  for (;;) {
    ssize_t n = ::read(report->read.get(), &err, sizeof err);
    if (n < 0 && errno == EINTR) continue;
    if (n == static_cast<ssize_t>(sizeof err)) return ErrorFromErrno(err);
    return Status();
  }
}

}  // namespace platform
