// The discovery answer of the simulated device library: a byte template read
// from the configuration, expanded with the arguments of each discovery call
// so that a caller can tell which request an answer belongs to.
#ifndef DEVICES_SIM_SIM_DISCOVERY_H
#define DEVICES_SIM_SIM_DISCOVERY_H

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vxsim {

/// One configured discovery text: literal bytes and the placeholders {first},
/// {second} and {value}.
class DiscoveryTemplate {
 public:
  /// Appends one `discover` line; lines are joined with '\n'. Escapes: "\\"
  /// and "\xNN" (two hex digits) give one byte each.
  /// \return false on a bad escape or an unknown {placeholder}.
  [[nodiscard]] bool AddLine(std::string_view line);

  /// The answer for one call; texts are UTF-8.
  std::string Expand(std::string_view first, std::string_view second, std::int32_t value) const;

 private:
  enum class Kind { Literal, First, Second, Value };
  struct Piece {
    Kind kind;
    std::string bytes;
  };
  void AddLiteral(std::string_view bytes);

  std::vector<Piece> pieces_;
};

}  // namespace vxsim

#endif  // DEVICES_SIM_SIM_DISCOVERY_H
