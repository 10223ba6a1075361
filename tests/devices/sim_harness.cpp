// Scratch directories and private library copies for the simulator tests.
#include "sim_harness.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>

namespace bidi::test {

// Each step pulls in the one before it: Initialize calls Load, which calls LibraryCopy, and the
// copy is made and opened once, then reused through handle_ and entries_. The configuration takes
// another path, the environment variable VXSIM_CONFIG. That is shared by the whole process, so
// with two harnesses alive the last UseConfig wins and either destructor clears it.
SimHarness::SimHarness() : scratch_("vxsim-test"), dir_(scratch_.path().string() + "/") {}

SimHarness::~SimHarness() {
  // Closes the library before the members, scratch_ among them, are destroyed.
  if (handle_ != nullptr) dlclose(handle_);
  unsetenv("VXSIM_CONFIG");
}

std::string SimHarness::WriteFile(const std::string& name, const std::string& text) const {
  return scratch_.Write(name, text).string();
}

std::string SimHarness::UseConfig(const std::string& text) const {
  const std::string path = WriteFile("vxsim.conf", text);
  setenv("VXSIM_CONFIG", path.c_str(), 1);
  return path;
}

const std::string& SimHarness::LibraryCopy() {
  if (library_copy_.empty()) library_copy_ = scratch_.Copy(VXSIM_LIBRARY_PATH, "libvxsim.so").string();
  return library_copy_;
}

const EntryPoints& SimHarness::Load() {
  // A failed dlopen leaves handle_ null, so the next call tries again; a missing symbol does not.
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
  // Entry i gets the symbol named by kVXEntryPointNames[i], so names and members must keep the
  // same order; the assertion compares only sizes.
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

std::vector<std::pair<std::u16string, std::u16string>> Records(const VXObList& list) {
  std::vector<std::pair<std::u16string, std::u16string>> records;
  // GetNext also advances position, which turns null after the last record.
  for (VXObList::Position position = list.GetHeadPosition(); position != nullptr;) {
    const auto* record = static_cast<const VXKeyVal*>(list.GetNext(position));
    records.emplace_back(record->key, record->value);
  }
  return records;
}

}  // namespace bidi::test
