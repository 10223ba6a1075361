// The state behind one context of the simulated device library: the loaded
// configuration, the call counters that drive injected failures, the call log,
// and the link between a device block and the printer it was connected to.
#ifndef DEVICES_SIM_SIM_LIBRARY_H
#define DEVICES_SIM_SIM_LIBRARY_H

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "sim_config.h"
#include "sim_file.h"
#include "vxdevice/vxdevice.h"

namespace vxsim {

/// Thread-safe: the configuration is read-only after construction and the
/// counters are atomic, so connections and discovery may call concurrently.
class Library {
 public:
  /// Index meaning "no printer" for Enter.
  static constexpr std::size_t kNoPrinter = SIZE_MAX;

  /// Reads the configuration at `config_path` and opens its log. On failure
  /// writes one line naming the file (and line) to standard error and returns null.
  static std::unique_ptr<Library> Load(const std::string& config_path);

  /// The path VXServerInitialize reads: $VXSIM_CONFIG, else vxsim.conf in the
  /// directory of the loaded library.
  static std::string ConfigPath();

  /// Accounts one call of `entry` (for `printer`, or kNoPrinter): logs it (entry
  /// name, printer address, `detail`), sleeps the configured delays of the
  /// library and the printer, and says whether the call must succeed.
  [[nodiscard]] bool Enter(Entry entry, std::size_t printer, std::string_view detail);

  const Config& config() const { return config_; }

  /// Index of the printer at `address` (ASCII case ignored), or kNoPrinter.
  std::size_t FindPrinter(std::u16string_view address) const;

  /// Marks `block` as connected to printer `index` of this library.
  void Attach(VXDeviceBlock& block, std::size_t index) const;

  /// The printer `block` was attached to, or kNoPrinter for a null, cleared
  /// or foreign block.
  std::size_t PrinterOf(const VXDeviceBlock* block) const;

 private:
  explicit Library(Config config);

  Config config_;
  // Calls per printer and entry point, printers x kVXEntryPointCount.
  std::unique_ptr<std::atomic<std::uint64_t>[]> printer_calls_;
  FileDescriptor log_;
};

}  // namespace vxsim

#endif  // DEVICES_SIM_SIM_LIBRARY_H
