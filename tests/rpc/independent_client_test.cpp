// Independent DCE/RPC clients against the test server: impacket over
// loopback TCP and Samba's client library over the Unix socket. Each script
// prints "ok <check>" lines and exits non-zero at the first failure.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "test_interface.h"
#include "test_server.h"
#include "support/child_process.h"
#include "support/source_tree.h"

namespace bidi::test {
namespace {

constexpr const char* kName = "independent";

// Runs a script from this folder with Debian's python3; its exit status.
int RunScript(const char* script, const std::vector<std::string>& arguments) {
  std::vector<std::string> args{bidi::test::SourcePath("tests/rpc").append(script).string()};
  args.insert(args.end(), arguments.begin(), arguments.end());
  return bidi::test::RunEchoed("/usr/bin/python3", args, script);
}

class IndependentClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server_.emplace(kName, std::vector<std::string>{"--tcp"});
    ASSERT_TRUE(server_->ok());
  }
  void TearDown() override {
    rpc::Client client(kName, kTestSyntax);
    EXPECT_EQ(Shutdown(client), rpc::Status::kOk);
    EXPECT_EQ(server_->Wait(), 0);
  }
  FreshRuntimeDir dir_;
  std::optional<ServerProcess> server_;
};

TEST_F(IndependentClientTest, ImpacketOverLoopbackTcp) {
  EXPECT_EQ(RunScript("impacket_client.py", {std::to_string(server_->tcp_port())}), 0);
}

TEST_F(IndependentClientTest, SambaOverTheUnixSocket) {
  EXPECT_EQ(RunScript("samba_client.py", {dir_.path(), kName}), 0);
}

}  // namespace
}  // namespace bidi::test
