// The configuration of the simulated device library: which printers answer at
// which address and what each data set reports, plus failures and delays to
// inject per entry point. Read once by VXServerInitialize from a small text
// file; the format is described in README.md beside this file.
#ifndef DEVICES_SIM_SIM_CONFIG_H
#define DEVICES_SIM_SIM_CONFIG_H

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "sim_discovery.h"
#include "vxdevice/vxdevice.h"

namespace vxsim {

/// Entry points by their position in kVXEntryPointNames.
enum class Entry : std::size_t {
  Initialize,
  Terminate,
  Connect,
  Disconnect,
  GetInstallablesList,
  FreeInstallablesList,
  GetFeaturesList,
  FreeFeaturesList,
  GetEMailNotifyInfo,
  GetMultipleDefaults,
  FreeMultipleDefaults,
  GetVPAttributes,
  FreeVPAttributes,
  Discover,
  FreeDiscover,
  GetPPD,
};

/// What to do to the calls of one entry point.
struct Injection {
  /// Calls 1..fail_calls of the entry point fail; kFailAlways fails them all.
  std::uint64_t fail_calls = 0;
  std::uint32_t wait_ms = 0;
};
inline constexpr std::uint64_t kFailAlways = UINT64_MAX;
using Injections = std::array<Injection, kVXEntryPointCount>;

/// One record of a device list; both texts fit their record fields.
struct KeyValue {
  std::u16string key;
  std::u16string value;
};

/// The two attribute lists one virtual printer reports.
struct VirtualPrinter {
  std::u16string selector;
  std::vector<KeyValue> first;
  std::vector<KeyValue> second;
};

struct Printer {
  std::u16string address;  // matched ignoring ASCII case
  std::string ppd_path;    // empty: the library-wide one
  bool email_ready = false;
  std::vector<KeyValue> features;
  std::vector<KeyValue> installables;
  std::vector<KeyValue> defaults;
  std::vector<VirtualPrinter> virtual_printers;
  Injections injections;
};

struct Config {
  std::string ppd_path;
  std::string log_path;
  DiscoveryTemplate discovery;
  Injections injections;
  std::vector<Printer> printers;
};

enum class ConfigError {
  None,
  Open,
  TooLarge,
  LineTooLong,
  BadText,
  UnknownDirective,
  MisplacedDirective,
  MissingArgument,
  BadSection,
  Duplicate,
  MissingEquals,
  EmptyKey,
  TooLong,
  UnknownEntry,
  NotPerPrinter,
  BadNumber,
  BadYesNo,
  BadDiscovery,
};

/// The result of reading a configuration; `line` is 0 for file-level errors.
struct ConfigStatus {
  ConfigError error = ConfigError::None;
  unsigned line = 0;
};

/// Largest configuration file accepted, and longest line.
inline constexpr std::size_t kMaxConfigBytes = 1 << 20;
inline constexpr std::size_t kMaxLineBytes = 4096;
/// Bounds of injected counts and delays.
inline constexpr std::uint64_t kMaxFailCalls = 1000000;
inline constexpr std::uint32_t kMaxWaitMs = 600000;

/// Reads and checks the file at `path`; relative paths in it are taken from the
/// file's directory. On error `out` is unspecified.
[[nodiscard]] ConfigStatus LoadConfig(const std::string& path, Config& out);

/// One line for a person: "vxsim: PATH:LINE: MESSAGE" (no line for file-level errors).
std::string DescribeConfigError(const std::string& path, ConfigStatus status);

}  // namespace vxsim

#endif  // DEVICES_SIM_SIM_CONFIG_H
