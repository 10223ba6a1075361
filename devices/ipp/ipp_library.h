// The state behind one context of the IPP device library: the optional
// configuration, the time-out, the table of connected printers that device
// blocks point into, and the PPD names already read or generated.
#ifndef DEVICES_IPP_IPP_LIBRARY_H
#define DEVICES_IPP_IPP_LIBRARY_H

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "device_records.h"
#include "ipp_address.h"
#include "ipp_config.h"
#include "ipp_request.h"
#include "vxdevice/vxdevice.h"

namespace vxipp {

/// A printer as one connect found it; never changed afterwards, so calls on
/// it need no lock.
struct ConnectedPrinter {
  PrinterAddress address;
  IppPtr response;  ///< the Get-Printer-Attributes answer, for PPD generation
  PrinterState state;
  std::string configured_ppd;  ///< empty: the library generates the PPD
  KeyAliases aliases;
  std::shared_ptr<const PpdNames> names;

  Naming naming() const { return {*names, aliases}; }
};

/// Thread-safe: the printer table and the name caches are guarded.
class Library {
 public:
  /// Default and bounds of $VXIPP_TIMEOUT_MS.
  static constexpr int kDefaultTimeoutMs = 5000;
  static constexpr int kMaxTimeoutMs = 600000;

  /// Reads $VXIPP_CONFIG (when set) and $VXIPP_TIMEOUT_MS. On failure writes
  /// one line to standard error and returns null.
  static std::unique_ptr<Library> Create();

  int timeout_ms() const { return timeout_ms_; }

  /// Asks the printer at \p address for its attributes and, on success,
  /// enters it in the table and points \p block at it.
  [[nodiscard]] bool Connect(const std::string& address, VXDeviceBlock& block);
  /// Removes the printer \p block points at and clears the block; false for a
  /// block that points at nothing of ours.
  bool Disconnect(VXDeviceBlock* block);
  /// The printer \p block points at, or null.
  std::shared_ptr<const ConnectedPrinter> Find(const VXDeviceBlock* block) const;

 private:
  Library(Config config, int timeout_ms) : config_(std::move(config)), timeout_ms_(timeout_ms) {}
  std::shared_ptr<const PpdNames> NamesFor(const std::string& configured_ppd,
                                           const std::string& uri, ipp_t* response);

  const Config config_;
  const int timeout_ms_;
  mutable std::mutex mutex_;
  std::uint64_t next_id_ = 1;
  std::map<std::uint64_t, std::shared_ptr<const ConnectedPrinter>> printers_;
  // Names by configured PPD path, and generated names by printer URI with a
  // fingerprint of the attributes they were made from.
  struct ConfiguredNames {
    std::int64_t modified_ns;
    std::int64_t size;
    std::shared_ptr<const PpdNames> names;
  };
  std::map<std::string, ConfiguredNames> configured_names_;
  std::map<std::string, std::pair<std::size_t, std::shared_ptr<const PpdNames>>> generated_names_;
};

}  // namespace vxipp

#endif  // DEVICES_IPP_IPP_LIBRARY_H
