// Scratch directories, server children and clients for the process tests.
#include "server_process.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "interface/bidi_interface.h"
#include "platform/code_page.h"
#include "interface/bidi_share.h"
#include "interface/instance_names.h"
#include "support/sim_call_log.h"
#include "support/source_tree.h"

namespace bidi::test {

using bidi_interface::Message;
using bidi_interface::Op;

// Gives the process tests a private directory, starts servers in it and calls them over their
// endpoint. UseConfig records the simulator's configuration, ServerEnvironment passes it on and
// Start hands it to the child, so the configuration has to be set before a server is started. What
// the library did is read back from calls.log in the same directory. BiDiCaller packs a message,
// sends it and unpacks the answer. The directory text is taken from the scratch member, which must
// therefore be declared, and so built, first.
ServerScratch::ServerScratch() : scratch_("bidi-server-test"), dir_(scratch_.path().string() + "/") {
  scratch_.UseAsRuntimeDir("run");
}

std::string ServerScratch::WriteFile(const std::string& name, const std::string& text) const {
  return scratch_.Write(name, text).string();
}

std::string ServerScratch::CopyFixture(const std::string& fixture, const std::string& name) const {
  return scratch_.Copy(bidi::test::SourcePath(fixture), name).string();
}

std::string ServerScratch::CopySim(const std::string& relative) const {
  // A server started again after a killed one copies over the first copy.
  return scratch_.Copy(VXSIM_LIBRARY_PATH, relative).string();
}

// The log line comes first and holds a full path, so the calls land in this directory whatever the
// child's working directory is.
void ServerScratch::UseConfig(const std::string& text) {
  config_ = WriteFile("vxsim.conf", "log " + dir_ + "calls.log\n" + text);
}

int ServerScratch::CallsOf(const std::string& entry) const {
  return static_cast<int>(bidi::test::CountCalls(dir_ + "calls.log", entry));
}

std::vector<std::string> ServerScratch::CallLog() const { return bidi::test::LoggedCalls(dir_ + "calls.log"); }

// The intervals travel as decimal text, for example 20 and 100 as "20" and "100".
std::vector<std::pair<std::string, std::string>> ServerScratch::ServerEnvironment(
    std::uint32_t sweep_ms, std::uint32_t idle_ms) const {
  return {{"BIDI_RUNTIME_DIR", dir_ + "run"},
          {"VXSIM_CONFIG", config_},
          {"BIDI_TEST_SWEEP_MS", std::to_string(sweep_ms)},
          {"BIDI_TEST_IDLE_MS", std::to_string(idle_ms)}};
}

platform::Process ServerScratch::Start(const std::vector<std::string>& arguments,
                                       std::uint32_t sweep_ms, std::uint32_t idle_ms) const {
  platform::SpawnOptions options;
  // With the output piped, a test can wait for a line the server prints.
  options.pipe_stdout = true;
  options.environment = ServerEnvironment(sweep_ms, idle_ms);
  auto process = platform::Process::Spawn(BIDI_SERVER_PATH, arguments, options);
  if (!process) ADD_FAILURE() << "cannot start " << BIDI_SERVER_PATH;
  return std::move(process).value();
}

// Polls the server count in the share block, at most 2000 times with 10 ms between, which makes 20
// s. A path that is not valid UTF-8 also gives false.
bool WaitForServersToEnd(const std::string& library) {
  platform::Result<std::u16string> wide = platform::NarrowToWide(platform::kUtf8CodePage, library);
  if (!wide) return false;
  CBiDiShare share(kBiDiShareMappingGuid, wide->c_str());
  for (int i = 0; i < 2000 && share.ServerCount() != 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  // The loop may end by running out of tries, so the count is read once more for the answer.
  return share.ServerCount() == 0;
}

BiDiCaller::BiDiCaller(const std::string& endpoint)
    : client_(endpoint, bidi_interface::kBiDiServerSyntax) {}

// The status tells where a call failed: kBadStubData means the request could not be packed and
// nothing was sent, kProtocolError that the answer could not be unpacked, and any other failure
// comes from the runtime unchanged.
rpc::Status BiDiCaller::Call(Op op, const Message& in, Message& out) {
  const auto& layout = bidi_interface::LayoutOf(op);
  std::vector<std::byte> request, response;
  if (!bidi_interface::Push(layout.in, in, request)) return rpc::Status::kBadStubData;
  rpc::Status status = client_.Call(static_cast<std::uint16_t>(op), request, response);
  if (status != rpc::Status::kOk) return status;
  return bidi_interface::Pull(layout.out, response, out) ? rpc::Status::kOk
                                                          : rpc::Status::kProtocolError;
}

// Only kContextMismatch counts as serving, because it takes a running server to refuse the handle.
// Other results, such as a failed connection, lead to another try after 10 ms, up to 1000 times.
bool BiDiCaller::WaitUntilServing() {
  for (int i = 0; i < 1000; ++i) {
    Message out;
    // A null handle is refused by the runtime: an answer without a device.
    rpc::Status status = Call(Op::kBiDiIsConnected, Message{{rpc::ContextHandle{}}, {}, {}, {}}, out);
    if (status == rpc::Status::kContextMismatch) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

// A failed call and a server that answers the null handle look the same to the caller.
rpc::ContextHandle BiDiCaller::Open(const std::u16string& path, const std::u16string& address,
                                    const std::u16string& vp) {
  Message out;
  if (Call(Op::kBiDiOpen, Message{{}, {path, address, vp}, {}, {}}, out) != rpc::Status::kOk)
    return {};
  return out.handles.at(0);
}

// A server's own refusal arrives as 0 in these tests, so -1 keeps a failed call apart from it.
int BiDiCaller::LongCall(Op op, const rpc::ContextHandle& handle, std::vector<std::u16string> strings,
                         std::vector<std::int32_t> longs) {
  Message out;
  if (Call(op, Message{{handle}, std::move(strings), std::move(longs), {}}, out) != rpc::Status::kOk)
    return -1;
  return out.longs.at(0);
}

}  // namespace bidi::test
