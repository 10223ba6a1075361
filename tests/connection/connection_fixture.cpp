// Scratch directories and hosts for the connection tests.
#include "connection_fixture.h"

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace connectiontest {

ConnectionFixture::ConnectionFixture() {
  std::string pattern = (std::filesystem::temp_directory_path() / "bidi-conn-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "mkdtemp failed";
  dir_ = pattern + "/";
  std::filesystem::create_directory(dir_ + "run");
  std::filesystem::permissions(dir_ + "run", std::filesystem::perms::owner_all);
  setenv("BIDI_RUNTIME_DIR", (dir_ + "run").c_str(), 1);
}

ConnectionFixture::~ConnectionFixture() {
  host_.reset();
  std::error_code ignored;
  std::filesystem::remove_all(dir_, ignored);
}

CBiDiServer& ConnectionFixture::host(const char16_t* library_path) {
  if (!host_) host_ = std::make_unique<CBiDiServer>(library_path);
  return *host_;
}

std::u16string ConnectionFixture::CopyFixturePPD(const std::string& relative) {
  const char* source = std::getenv("BIDI_SOURCE_DIR");
  // Each copy has a path of its own: configurations live as long as the process.
  std::string target = dir_ + "copy" + std::to_string(++copies_) + ".ppd";
  std::filesystem::copy_file(std::string(source ? source : ".") + "/tests/fixtures/" + relative, target);
  return std::u16string(target.begin(), target.end());
}

std::string ConnectionFixture::WriteFile(const std::string& name, const std::string& text) {
  std::string path = dir_ + name;
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

CBiDiServer& ConnectionFixture::SimHost(const std::string& config) {
  const std::string library = dir_ + "libvxsim.so";
  std::filesystem::copy_file(VXSIM_LIBRARY_PATH, library);
  setenv("VXSIM_CONFIG", WriteFile("vxsim.conf", "log " + dir_ + "calls.log\n" + config).c_str(), 1);
  return host(std::u16string(library.begin(), library.end()).c_str());
}

std::vector<std::string> ConnectionFixture::CallLog() const {
  std::ifstream log(dir_ + "calls.log");
  std::vector<std::string> entries;
  for (std::string line; std::getline(log, line);) entries.push_back(line.substr(0, line.find(' ')));
  return entries;
}

int ConnectionFixture::CallsOf(const std::string& entry) const {
  auto log = CallLog();
  return static_cast<int>(std::count(log.begin(), log.end(), entry));
}

}  // namespace connectiontest
