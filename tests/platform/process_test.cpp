#include "platform/process.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/clock.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// A scratch path in the build tree.
fs::path Scratch(const char* name) {
  const char* base = std::getenv("BIDI_BINARY_DIR");
  return fs::path(base != nullptr ? base : "/tmp") / name;
}

TEST(Process, PipesExitStatusAndEnvironment) {
  SpawnOptions options;
  options.pipe_stdout = true;
  options.environment = {{"BIDI_ANSI_CODEPAGE", "936"}};
  Result<Process> child = Process::Spawn(BIDI_PLATFORM_HELPER, {"acp"}, options);
  ASSERT_TRUE(child.ok());
  EXPECT_GT(child->id(), 0);
  EXPECT_EQ(child->ReadLine(), "936");
  EXPECT_EQ(child->ReadLine(), std::nullopt);  // end of output
  EXPECT_EQ(child->Wait(), 0);
  EXPECT_EQ(child->Wait(), -1);  // already waited for

  Result<Process> bad = Process::Spawn(BIDI_PLATFORM_HELPER, {"no-such-command"});
  ASSERT_TRUE(bad.ok());
  EXPECT_EQ(bad->Wait(), 1);
}

TEST(Process, KillEndsTheChild) {
  SpawnOptions options;
  options.pipe_stdin = true;
  options.pipe_stdout = true;
  options.environment = {{"BIDI_RUNTIME_DIR", Scratch("platform_process_test.run").string()}};
  Result<Process> child = Process::Spawn(BIDI_PLATFORM_HELPER, {"hold-mutex", "kill"}, options);
  ASSERT_TRUE(child.ok());
  EXPECT_EQ(child->ReadLine(), "locked");
  child->Kill();
  EXPECT_EQ(child->Wait(), 128 + 9);
  child->Kill();  // harmless afterwards
  fs::remove_all(Scratch("platform_process_test.run"));
}

TEST(Process, MissingExecutable) {
  EXPECT_EQ(Process::Spawn("/nonexistent/program", {}).error(), Error::kNotFound);
  EXPECT_EQ(SpawnDetached("/nonexistent/program", {}).error(), Error::kNotFound);
  EXPECT_EQ(SpawnDetached("", {}).error(), Error::kInvalidArgument);
}

TEST(Process, DetachedChildRuns) {
  fs::path out = Scratch("platform_process_test.out");
  fs::remove(out);
  DetachedOptions options;
  options.discard_output = true;
  ASSERT_TRUE(SpawnDetached(BIDI_PLATFORM_HELPER, {"write-file", out.string(), "detached"}, options)
                  .ok());
  // The detached child is not ours to wait for; poll for its work.
  std::string text;
  for (int i = 0; i < 500 && text != "detached"; ++i) {
    Sleep(Milliseconds(10));
    std::ifstream in(out);
    std::stringstream content;
    content << in.rdbuf();
    text = content.str();
  }
  EXPECT_EQ(text, "detached");
  fs::remove(out);
}

}  // namespace
}  // namespace platform
