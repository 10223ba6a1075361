// Child processes: pipes, exit status, detached starts and their ready pipe.
#include "platform/process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/clock.h"
#include "platform/ready_pipe.h"
#include "platform/socket.h"
#include "support/scratch_dir.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

using bidi::test::ReadFile;
using bidi::test::ScratchDir;

TEST(Process, PipesExitStatusAndEnvironment) {
  SpawnOptions options;
  // ReadLine below needs the child's output connected to a pipe.
  options.pipe_stdout = true;
  options.environment = {{"BIDI_ANSI_CODEPAGE", "936"}};
  Result<Process> child = Process::Spawn(BIDI_PLATFORM_HELPER, {"acp"}, options);
  ASSERT_TRUE(child.ok());
  EXPECT_GT(child->id(), 0);
  EXPECT_EQ(child->ReadLine(), "936");
  // The helper prints one line and exits. The empty optional tells the end of output apart from an
  // empty line.
  EXPECT_EQ(child->ReadLine(), std::nullopt);  // end of output
  EXPECT_EQ(child->Wait(), 0);
  EXPECT_EQ(child->Wait(), -1);  // already waited for

  // Starting succeeds because the program exists. The helper itself rejects the unknown command
  // and exits with 1, which only Wait can report.
  Result<Process> bad = Process::Spawn(BIDI_PLATFORM_HELPER, {"no-such-command"});
  ASSERT_TRUE(bad.ok());
  EXPECT_EQ(bad->Wait(), 1);
}

TEST(Process, KillEndsTheChild) {
  SpawnOptions options;
  // The helper holds the mutex until its input ends, so the open pipe keeps it alive until Kill.
  options.pipe_stdin = true;
  options.pipe_stdout = true;
  const ScratchDir scratch("platform-process");
  // A private runtime directory keeps the mutex name "kill" apart from other runs. The scratch
  // object is declared before the child and so is destroyed after it.
  options.environment = {{"BIDI_RUNTIME_DIR", scratch.Path("run").string()}};
  Result<Process> child = Process::Spawn(BIDI_PLATFORM_HELPER, {"hold-mutex", "kill"}, options);
  ASSERT_TRUE(child.ok());
  EXPECT_EQ(child->ReadLine(), "locked");
  child->Kill();
  EXPECT_EQ(child->Wait(), 128 + 9);
  // Once a child has been waited for, the system may give its id to another process, so a late
  // Kill must not send a signal to that id.
  child->Kill();  // harmless afterwards
}

TEST(Process, MissingExecutable) {
  // A program that cannot be started is reported by the start call itself, not through the exit
  // status of a child. An empty path is a different error from a missing file.
  EXPECT_EQ(Process::Spawn("/nonexistent/program", {}).error(), Error::kNotFound);
  EXPECT_EQ(SpawnDetached("/nonexistent/program", {}).error(), Error::kNotFound);
  EXPECT_EQ(SpawnDetached("", {}).error(), Error::kInvalidArgument);
}

TEST(Process, DetachedChildRuns) {
  const ScratchDir scratch("platform-process");
  const fs::path out = scratch.Path("out");
  DetachedOptions options;
  options.discard_output = true;
  ASSERT_TRUE(SpawnDetached(BIDI_PLATFORM_HELPER, {"write-file", out.string(), "detached"}, options)
                  .ok());
  // The detached child is not ours to wait for; poll for its work.
  std::string text;
  // Up to 500 rounds of 10 ms give the child about five seconds. The loop compares the whole text,
  // because the file can exist while it is still empty.
  for (int i = 0; i < 500 && text != "detached"; ++i) {
    Sleep(Milliseconds(10));
    text = ReadFile(out);
  }
  EXPECT_EQ(text, "detached");
}

TEST(ReadyPipe, OnlyAPipesWriteEndAboveStandardErrorIsTaken) {
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  UniqueFd read_end(ends[0]), write_end(ends[1]);
  // This descriptor is open and valid but is not a pipe, so being open is not enough to be taken.
  UniqueFd file(::open("/dev/null", O_RDONLY));
  ASSERT_TRUE(file);
  const std::string write_number = std::to_string(write_end.get());
  struct Case {
    std::string value;
    bool taken;
  };
  // Only the exact decimal number of the write end is accepted. Signs, a leading space, trailing
  // text and a number too large for 64 bits are refused, and so is 2, which is standard error
  // itself.
  const Case cases[] = {
      {write_number, true},
      {std::to_string(read_end.get()), false},  // the wrong end
      {std::to_string(file.get()), false},      // no pipe
      {"2", false},
      {"-1", false},
      {"", false},
      {"x", false},
      {write_number + "x", false},
      {" " + write_number, false},
      {"99999999999999999999", false},
      {"1000000", false},  // no such descriptor
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("value '" + c.value + "'");
    // TakeReadyPipe removes the variable even when it refuses the value, so each case has to set
    // it again.
    ASSERT_EQ(::setenv(kReadyPipeVariable, c.value.c_str(), 1), 0);
    UniqueFd taken = TakeReadyPipe();
    EXPECT_EQ(std::getenv(kReadyPipeVariable), nullptr) << "the variable stays for children";
    EXPECT_EQ(static_cast<bool>(taken), c.taken);
    if (taken) {
      EXPECT_EQ(taken.get(), write_end.get());
      // pipe() creates descriptors without the close-on-exec flag, so finding it here shows that
      // TakeReadyPipe set it.
      EXPECT_NE(::fcntl(taken.get(), F_GETFD) & FD_CLOEXEC, 0) << "children would inherit it";
      (void)taken.release();  // write_end owns it
    }
  }
  EXPECT_FALSE(TakeReadyPipe()) << "without the variable";
  // F_GETFD fails with -1 on a closed descriptor, so any other result shows that it is still open.
  for (int refused : {read_end.get(), file.get()})
    EXPECT_NE(::fcntl(refused, F_GETFD), -1) << "a refused descriptor was closed";
}

TEST(ReadyPipe, DetachedChildTakesItsEndAndItsCloseReachesTheStarter) {
  UniqueFd ready;
  DetachedOptions options;
  options.discard_output = true;
  // The start fills this with the end the starter reads from, while the child gets the write end.
  options.ready = &ready;
  ASSERT_TRUE(SpawnDetached(BIDI_PLATFORM_HELPER, {"report-ready"}, options).ok());
  ASSERT_TRUE(ready);
  // End of file comes only when no write end is left here: bounded waits,
  // so that a leaked one fails instead of hanging.
  std::string said;
  const int wait_for[] = {ready.get()};
  for (int reads = 0; reads < 100; ++reads) {
    // The value in a successful result is an index into wait_for, so with one descriptor it must
    // be 0.
    Result<int> woke = WaitReadable(wait_for, 20000);
    ASSERT_TRUE(woke.ok() && *woke == 0) << "no end of file; read so far: " << said;
    char buffer[16];
    ssize_t n = ::read(ready.get(), buffer, sizeof buffer);
    ASSERT_GE(n, 0);
    // A read of zero bytes is the end of file, reached once the child has closed its end. The word
    // may arrive in several pieces before that.
    if (n == 0) break;
    said.append(buffer, static_cast<size_t>(n));
  }
  // The helper would write "left" if the variable were still set after taking the pipe, so this
  // also checks its removal in a real child.
  EXPECT_EQ(said, "taken");
}

}  // namespace
}  // namespace platform
