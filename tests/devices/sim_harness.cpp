// Scratch directories and private library copies for the simulator tests.
#include "sim_harness.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace simtest {

SimHarness::SimHarness() {
  std::string pattern = (std::filesystem::temp_directory_path() / "vxsim-test-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "mkdtemp failed";
  dir_ = pattern + "/";
}

SimHarness::~SimHarness() {
  if (handle_ != nullptr) dlclose(handle_);
  unsetenv("VXSIM_CONFIG");
  std::error_code ignored;
  std::filesystem::remove_all(dir_, ignored);
}

std::string SimHarness::WriteFile(const std::string& name, const std::string& text) const {
  const std::string path = dir_ + name;
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

std::string SimHarness::UseConfig(const std::string& text) const {
  const std::string path = WriteFile("vxsim.conf", text);
  setenv("VXSIM_CONFIG", path.c_str(), 1);
  return path;
}

const std::string& SimHarness::LibraryCopy() {
  if (library_copy_.empty()) {
    library_copy_ = dir_ + "libvxsim.so";
    std::filesystem::copy_file(VXSIM_LIBRARY_PATH, library_copy_);
  }
  return library_copy_;
}

const EntryPoints& SimHarness::Load() {
  if (handle_ != nullptr) return entries_;
  handle_ = dlopen(LibraryCopy().c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle_ == nullptr) {
    ADD_FAILURE() << dlerror();
    return entries_;
  }
  void* resolved[kVXEntryPointCount];
  for (std::size_t i = 0; i < kVXEntryPointCount; ++i) {
    resolved[i] = dlsym(handle_, kVXEntryPointNames[i]);
    if (resolved[i] == nullptr) ADD_FAILURE() << "missing " << kVXEntryPointNames[i];
  }
  static_assert(sizeof resolved == sizeof entries_);
  std::memcpy(&entries_, resolved, sizeof entries_);
  return entries_;
}

std::intptr_t SimHarness::Initialize(std::intptr_t& context, std::string* stderr_text) {
  const EntryPoints& entries = Load();
  testing::internal::CaptureStderr();
  const std::intptr_t result = entries.Initialize(&context);
  const std::string captured = testing::internal::GetCapturedStderr();
  if (stderr_text != nullptr) *stderr_text = captured;
  return result;
}

std::string SourcePath(const std::string& relative) {
  const char* root = getenv("BIDI_SOURCE_DIR");
  return std::string(root != nullptr ? root : ".") + "/" + relative;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::size_t CountCalls(const std::string& log_path, const std::string& entry) {
  std::istringstream log(ReadFile(log_path));
  std::size_t calls = 0;
  for (std::string line; std::getline(log, line);) {
    if (line == entry || line.rfind(entry + " ", 0) == 0) ++calls;
  }
  return calls;
}

std::vector<std::pair<std::u16string, std::u16string>> Records(const VXObList& list) {
  std::vector<std::pair<std::u16string, std::u16string>> records;
  for (VXObList::Position position = list.GetHeadPosition(); position != nullptr;) {
    const auto* record = static_cast<const VXKeyVal*>(list.GetNext(position));
    records.emplace_back(record->key, record->value);
  }
  return records;
}

}  // namespace simtest
