// Test harness for the simulated device library: writes a configuration into
// a scratch directory and loads a private copy of libvxsim.so through dlopen,
// so that every test starts with fresh process-wide call counters.
#ifndef TESTS_DEVICES_SIM_HARNESS_H
#define TESTS_DEVICES_SIM_HARNESS_H

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "support/scratch_dir.h"
#include "support/sim_call_log.h"
#include "support/source_tree.h"
#include "vxdevice/vxdevice.h"

namespace bidi::test {

using EntryPoints = VXEntryPoints;

/// A scratch directory with a private copy of the library; removed with it.
class SimHarness {
 public:
  SimHarness();
  ~SimHarness();
  SimHarness(const SimHarness&) = delete;
  SimHarness& operator=(const SimHarness&) = delete;

  /// The scratch directory, ending in '/'.
  const std::string& dir() const { return dir_; }

  /// Writes `text` to dir()/name and returns the path.
  std::string WriteFile(const std::string& name, const std::string& text) const;

  /// Writes the configuration and points VXSIM_CONFIG at it.
  std::string UseConfig(const std::string& text) const;

  /// Path of the private copy of the library, made on first use.
  const std::string& LibraryCopy();

  /// Loads the copy (once) and returns its entry points.
  const EntryPoints& Load();

  /// Runs VXServerInitialize with standard error captured.
  /// \return the result; `stderr_text` receives what the library wrote.
  std::intptr_t Initialize(std::intptr_t& context, std::string* stderr_text = nullptr);

 private:
  bidi::test::ScratchDir scratch_;
  std::string dir_;  // scratch_'s path ending in '/'
  std::string library_copy_;
  void* handle_ = nullptr;
  EntryPoints entries_{};
};

using bidi::test::CountCalls;
using bidi::test::ReadFile;
using bidi::test::SourcePath;

/// The (key, value) pairs of a list of VXKeyVal records, as UTF-16.
std::vector<std::pair<std::u16string, std::u16string>> Records(const VXObList& list);

}  // namespace bidi::test

#endif  // TESTS_DEVICES_SIM_HARNESS_H
