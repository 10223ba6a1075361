// Scratch directories and hosts for the connection tests.
#include "connection_fixture.h"

#include <stdlib.h>

#include "support/sim_call_log.h"
#include "support/source_tree.h"

namespace bidi::test {

// dir_ is built from scratch_, so scratch_ must stay declared before it. The runtime directory is
// set here, before a test can create a host.
ConnectionFixture::ConnectionFixture()
    : scratch_("bidi-conn"), dir_(scratch_.path().string() + "/") {
  scratch_.UseAsRuntimeDir("run");
}

ConnectionFixture::~ConnectionFixture() = default;

CBiDiServer& ConnectionFixture::host(const char16_t* library_path) {
  // Only the first call's path counts; later calls return the existing host and ignore theirs.
  if (!host_) host_ = std::make_unique<CBiDiServer>(library_path);
  return *host_;
}

std::u16string ConnectionFixture::CopyFixturePPD(const std::string& relative) {
  // Each copy has a path of its own: configurations live as long as the process.
  const std::string name = "copy" + std::to_string(++copies_) + ".ppd";
  return bidi::test::Wide(scratch_.Copy(bidi::test::SourcePath("tests/fixtures/" + relative), name));
}

std::string ConnectionFixture::WriteFile(const std::string& name, const std::string& text) {
  return scratch_.Write(name, text).string();
}

CBiDiServer& ConnectionFixture::SimHost(const std::string& config) {
  const std::string library = scratch_.Copy(VXSIM_LIBRARY_PATH, "libvxsim.so").string();
  // The variable is set before host() creates the server, and the final 1 replaces a value left by
  // an earlier test. SimHost must come before any other use of host() in a test, or the library
  // path is ignored.
  setenv("VXSIM_CONFIG", WriteFile("vxsim.conf", "log " + dir_ + "calls.log\n" + config).c_str(), 1);
  return host(bidi::test::Wide(library).c_str());
}

std::vector<std::string> ConnectionFixture::CallLog() const { return bidi::test::LoggedCalls(dir_ + "calls.log"); }

int ConnectionFixture::CallsOf(const std::string& entry) const {
  return static_cast<int>(bidi::test::CountCalls(dir_ + "calls.log", entry));
}

}  // namespace bidi::test
