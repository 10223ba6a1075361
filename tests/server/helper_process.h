// Fixture for tests whose other servers and clients are real processes
// (share_helper): each test gets a runtime directory of its own, which the
// helpers inherit.
#ifndef TESTS_SERVER_HELPER_PROCESS_H
#define TESTS_SERVER_HELPER_PROCESS_H

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/process.h"

class HelperProcessTest : public testing::Test {
 protected:
  void SetUp() override {
    const char* base = std::getenv("BIDI_BINARY_DIR");
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    dir_ = std::filesystem::path(base != nullptr ? base : "/tmp") / "server_share_test" /
           (std::string(test->test_suite_name()) + "." + test->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_.parent_path());
    setenv("BIDI_RUNTIME_DIR", dir_.c_str(), 1);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // Starts the helper and returns it with the line it printed once ready.
  static platform::Process Helper(const std::vector<std::string>& arguments, std::string& line) {
    platform::SpawnOptions options;
    options.pipe_stdin = true;
    options.pipe_stdout = true;
    platform::Result<platform::Process> child =
        platform::Process::Spawn(BIDI_SHARE_HELPER, arguments, options);
    EXPECT_TRUE(child.ok());
    line = child->ReadLine().value_or("");
    return std::move(child).value();
  }

  // Lets the helper run to its end; its exit status.
  static int Finish(platform::Process& helper) {
    helper.CloseInput();
    return helper.Wait();
  }

  std::filesystem::path dir_;
};

#endif  // TESTS_SERVER_HELPER_PROCESS_H
