// Helpers of the end-to-end tests.
#include "e2e_support.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/socket.h"

namespace e2e {

std::u16string Wide(const std::string& text) { return std::u16string(text.begin(), text.end()); }

static std::string SourceDir() {
  const char* source = std::getenv("BIDI_SOURCE_DIR");
  return source ? source : ".";
}

std::string ReadFixture(const std::string& relative) {
  std::ifstream file(SourceDir() + "/tests/fixtures/" + relative, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

std::uint16_t FreeLoopbackPort() {
  auto listener = platform::ListenTcpLoopback(0);
  if (!listener) return 0;
  auto port = platform::LocalPort(listener->get());
  return port ? *port : 0;
}

int RunPython(const std::string& script, const std::vector<std::string>& arguments) {
  std::vector<std::string> args{SourceDir() + "/tests/e2e/" + script};
  args.insert(args.end(), arguments.begin(), arguments.end());
  platform::SpawnOptions options;
  options.pipe_stdout = true;
  auto process = platform::Process::Spawn("/usr/bin/python3", args, options);
  if (!process) return -1;
  while (auto line = process->ReadLine()) std::printf("%s: %s\n", script.c_str(), line->c_str());
  return process->Wait();
}

bool WaitFor(const std::function<bool()>& done) {
  for (int i = 0; i < 6000; ++i) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return done();
}

ShutdownLines::ShutdownLines(platform::Process& server) : server_(server) {
  reader_ = std::thread([this] {
    while (auto line = server_.ReadLine())
      if (*line == "Request to shutdown") ++count_;
  });
}

ShutdownLines::~ShutdownLines() {
  if (!reader_.joinable()) return;
  server_.Kill();
  reader_.join();
}

int ShutdownLines::Count() {
  if (reader_.joinable()) reader_.join();
  return count_;
}

}  // namespace e2e
