// Scratch directories, server children and clients for the process tests.
#include "server_process.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "interface/bidi_interface.h"
#include "platform/code_page.h"
#include "interface/bidi_share.h"
#include "interface/instance_names.h"

namespace servertest {

using bidi_interface::Message;
using bidi_interface::Op;

ServerScratch::ServerScratch() {
  std::string pattern = (std::filesystem::temp_directory_path() / "bidi-server-test-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "mkdtemp failed";
  dir_ = pattern + "/";
  std::string run = dir_ + "run";
  if (mkdir(run.c_str(), 0700) != 0) ADD_FAILURE() << "mkdir failed";
  setenv("BIDI_RUNTIME_DIR", run.c_str(), 1);
}

ServerScratch::~ServerScratch() {
  std::error_code ignored;
  std::filesystem::remove_all(dir_, ignored);
}

std::string ServerScratch::WriteFile(const std::string& name, const std::string& text) const {
  std::string path = dir_ + name;
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

std::string ServerScratch::CopyFixture(const std::string& fixture, const std::string& name) const {
  const char* source = std::getenv("BIDI_SOURCE_DIR");
  std::error_code error;
  std::filesystem::copy_file(std::string(source != nullptr ? source : ".") + "/" + fixture, dir_ + name,
                             error);
  if (error) ADD_FAILURE() << "cannot copy " << fixture;
  return dir_ + name;
}

std::string ServerScratch::CopySim(const std::string& relative) const {
  std::filesystem::path path = dir_ + relative;
  std::filesystem::create_directories(path.parent_path());
  // A server started again after a killed one copies over the first copy.
  std::filesystem::copy_file(VXSIM_LIBRARY_PATH, path, std::filesystem::copy_options::overwrite_existing);
  return path.string();
}

void ServerScratch::UseConfig(const std::string& text) {
  config_ = WriteFile("vxsim.conf", "log " + dir_ + "calls.log\n" + text);
}

int ServerScratch::CallsOf(const std::string& entry) const {
  std::ifstream log(dir_ + "calls.log");
  int count = 0;
  for (std::string line; std::getline(log, line);)
    if (line == entry || line.starts_with(entry + " ")) ++count;
  return count;
}

std::vector<std::string> ServerScratch::CallLog() const {
  std::ifstream log(dir_ + "calls.log");
  std::vector<std::string> entries;
  for (std::string line; std::getline(log, line);) entries.push_back(line.substr(0, line.find(' ')));
  return entries;
}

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
  options.pipe_stdout = true;
  options.environment = ServerEnvironment(sweep_ms, idle_ms);
  auto process = platform::Process::Spawn(BIDI_SERVER_PATH, arguments, options);
  if (!process) ADD_FAILURE() << "cannot start " << BIDI_SERVER_PATH;
  return std::move(process).value();
}

bool WaitForServersToEnd(const std::string& library) {
  platform::Result<std::u16string> wide = platform::NarrowToWide(platform::kUtf8CodePage, library);
  if (!wide) return false;
  CBiDiShare share(kBiDiShareMappingGuid, wide->c_str());
  for (int i = 0; i < 2000 && share.ServerCount() != 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return share.ServerCount() == 0;
}

BiDiCaller::BiDiCaller(const std::string& endpoint)
    : client_(endpoint, bidi_interface::kBiDiServerSyntax) {}

rpc::Status BiDiCaller::Call(Op op, const Message& in, Message& out) {
  const auto& layout = bidi_interface::LayoutOf(op);
  std::vector<std::byte> request, response;
  if (!bidi_interface::Push(layout.in, in, request)) return rpc::Status::kBadStubData;
  rpc::Status status = client_.Call(static_cast<std::uint16_t>(op), request, response);
  if (status != rpc::Status::kOk) return status;
  return bidi_interface::Pull(layout.out, response, out) ? rpc::Status::kOk
                                                          : rpc::Status::kProtocolError;
}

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

rpc::ContextHandle BiDiCaller::Open(const std::u16string& path, const std::u16string& address,
                                    const std::u16string& vp) {
  Message out;
  if (Call(Op::kBiDiOpen, Message{{}, {path, address, vp}, {}, {}}, out) != rpc::Status::kOk)
    return {};
  return out.handles.at(0);
}

int BiDiCaller::LongCall(Op op, const rpc::ContextHandle& handle, std::vector<std::u16string> strings,
                         std::vector<std::int32_t> longs) {
  Message out;
  if (Call(op, Message{{handle}, std::move(strings), std::move(longs), {}}, out) != rpc::Status::kOk)
    return -1;
  return out.longs.at(0);
}

}  // namespace servertest
