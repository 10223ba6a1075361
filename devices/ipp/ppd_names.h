// The names the server's PPD gives a printer's options: keys and their
// choices, defaults, page dimensions, which keys are installable, the
// constraints between choices and the IPP finishings mapped to choices.
// Only what the IPP device library needs to name its records is kept.
#ifndef DEVICES_IPP_PPD_NAMES_H
#define DEVICES_IPP_PPD_NAMES_H

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vxipp {

/// Page width and height in points.
struct PageDimensions {
  double width = 0;
  double height = 0;
};

struct PpdKey {
  std::string name;  ///< without the '*'
  std::vector<std::string> choices;
  std::string default_choice;
  bool installable = false;  ///< declared in the InstallableOptions group
};

/// A *UIConstraints line; an empty choice stands for every choice of its key
/// but None, False and Off.
struct PpdConstraint {
  std::string key1, choice1, key2, choice2;
};

/// A *cupsIPPFinishings line: an IPP finishings value and the choice it sets.
struct PpdFinishing {
  int value = 0;
  std::string key, choice;
};

/// The bytes of the PPD file at \p path; nullopt when it cannot be read or
/// is larger than PpdNames::kMaxPpdBytes.
std::optional<std::string> ReadPpdFile(const std::string& path);

class PpdNames {
 public:
  /// Largest PPD read.
  static constexpr std::size_t kMaxPpdBytes = 16 << 20;

  /// Reads the statements of a PPD's text. Lines that do not parse are skipped.
  static PpdNames Parse(std::string_view text);
  /// Reads the PPD file at \p path; null when it cannot be read or is too large.
  static std::shared_ptr<const PpdNames> Load(const std::string& path);

  /// The key named \p name (exact), or null.
  const PpdKey* FindKey(std::string_view name) const;
  /// The page size of a PageSize choice: its *PaperDimension, else the
  /// standard size of that name; nullopt when neither is known.
  std::optional<PageDimensions> Dimensions(const std::string& choice) const;
  /// Whether \p choice is one that means "nothing": None, False or Off.
  static bool IsNoneChoice(std::string_view choice);

  const std::vector<PpdKey>& keys() const { return keys_; }
  const std::vector<PpdConstraint>& constraints() const { return constraints_; }
  const std::vector<PpdFinishing>& finishings() const { return finishings_; }

 private:
  PpdKey* MutableKey(std::string_view name);

  std::vector<PpdKey> keys_;
  std::vector<PpdConstraint> constraints_;
  std::vector<PpdFinishing> finishings_;
  std::map<std::string, PageDimensions, std::less<>> paper_dimensions_;
};

}  // namespace vxipp

#endif  // DEVICES_IPP_PPD_NAMES_H
