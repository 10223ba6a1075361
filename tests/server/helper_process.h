// Fixture for tests whose other servers and clients are real processes
// (share_helper): each test gets a runtime directory of its own, which the
// helpers inherit.
#ifndef TESTS_SERVER_HELPER_PROCESS_H
#define TESTS_SERVER_HELPER_PROCESS_H

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/process.h"
#include "support/scratch_dir.h"
#include "support/child_process.h"

namespace bidi::test {

class HelperProcessTest : public testing::Test {
 protected:
  void SetUp() override { scratch_.UseAsRuntimeDir("run"); }

  // Starts the helper and returns it with the line it printed once ready.
  static platform::Process Helper(const std::vector<std::string>& arguments, std::string& line) {
    return std::move(*bidi::test::StartAndHear(BIDI_SHARE_HELPER, arguments, line));
  }

  // Lets the helper run to its end; its exit status.
  static int Finish(platform::Process& helper) {
    helper.CloseInput();
    return helper.Wait();
  }

  bidi::test::ScratchDir scratch_{"bidi-share-test"};
};

}  // namespace bidi::test

#endif  // TESTS_SERVER_HELPER_PROCESS_H
