// Checking one PPD file: it compiles, its defaults stand with its constraints.
#include "file_check.h"

#include <map>
#include <memory>
#include <set>

#include "config/cfg_settings.h"
#include "config/cfg_settings_manager.h"
#include "foundation/str_util.h"
#include "model_printer.h"
#include "ppd/file_io_plugin.h"
#include "ppd_bytes.h"
#include "statement_place.h"

// Compiles one PPD from memory and tests its defaults against its constraints. CheckPpdFile makes
// the path absolute UTF-16, reads the whole file, and hands the bytes to CfgSettings through a
// plug-in. DefaultsCheck then collects the default of each key and compares it with the constraint
// list. An early return leaves passed false and error set, while conflicts and unsatisfiable keys
// are only reported beside passed = true.
std::optional<std::u16string> WidePpdPath(const std::filesystem::path& file, std::string& error) {
  std::error_code ignored;
  const std::filesystem::path absolute = std::filesystem::absolute(file, ignored);
  StrUtil<char16_t, char> wide(65001);
  if (wide.Convert(absolute.c_str()) <= 0) {
    error = "the path is not UTF-8";
    return std::nullopt;
  }
  std::u16string path(wide.Result());
  if (path.size() >= kMaxPpdPath) {
    error = "path too long";
    return std::nullopt;
  }
  return path;
}

namespace {
// The defaults of a loaded configuration and the constraints among them.
class DefaultsCheck {
 public:
  // Dereferences GetSettings(), so the caller must have tested it for null first. A key without a
  // setting gets no entry in defaults_, and IsDefault then answers false for it.
  explicit DefaultsCheck(CfgSettings& configuration)
      : soup_(configuration.GetSoup()), constraints_(ReadConstraints(configuration)) {
    KVCache* settings = configuration.GetSettings();
    for (const auto& [key, entry] : *configuration.GetForest()) {
      const CKeySetting* setting = settings->Get(key);
      if (setting != nullptr) defaults_[key] = setting->GetValueSlot();
    }
  }

  void Report(CfgSettings& configuration, FileCheck& check) const {
    std::map<SoupSlotID, std::set<SoupSlotID>> blocked;  // key -> options ruled out by defaults
    // A constraint works both ways here. With A 1 ruling out B 2 and A 1 the default, option 2 of
    // B is blocked; with B 2 the default, option 1 of A is. When both are defaults the pair is
    // also a conflict.
    for (const Constraint& constraint : constraints_) {
      for (const SlotPair& target : constraint.targets) {
        const bool from_set = IsDefault(constraint.from), target_set = IsDefault(target);
        if (from_set && target_set) check.conflicts.push_back(Name(constraint.from) + " / " + Name(target));
        if (from_set) blocked[target.first].insert(target.second);
        if (target_set) blocked[constraint.from.first].insert(constraint.from.second);
      }
    }
    for (const auto& [key, entry] : *configuration.GetForest()) {
      const auto found = blocked.find(key);
      // A key of one option (*CustomPageSize True) is a switch left off, not a choice.
      if (entry.options == nullptr || entry.options->size() < 2 || found == blocked.end()) continue;
      bool open = false;
      // One option outside the blocked set is enough: options {1, 2} with {1} blocked stay open,
      // with {1, 2} blocked the key is reported.
      for (const COptData& option : *entry.options) open = open || !found->second.contains(option.GetSlot());
      if (!open) check.unsatisfiable.push_back(Utf8(soup_->GetString(key)));
    }
  }

 private:
  bool IsDefault(const SlotPair& choice) const {
    const auto found = defaults_.find(choice.first);
    return found != defaults_.end() && found->second == choice.second;
  }
  std::string Name(const SlotPair& choice) const {
    return Utf8(soup_->GetString(choice.first)) + " " + Utf8(soup_->GetString(choice.second));
  }

  CBaseSoup* soup_;
  std::vector<Constraint> constraints_;
  std::map<SoupSlotID, SoupSlotID> defaults_;
};
}  // namespace

FileCheck CheckPpdFile(const std::filesystem::path& file) {
  FileCheck check;
  check.file = file.string();
  std::optional<std::u16string> path = WidePpdPath(file, check.error);
  if (!path) return check;
  auto bytes = std::make_shared<std::string>();
  if (std::optional<std::string> read = ReadPpdBytes(file, check.error)) {
    *bytes = std::move(*read);
  } else {
    return check;
  }
  // Takes the same path string as the configuration, since CreateFor serves the bytes only under
  // an equal name and turns to the disk for others.
  const PpdBytesPlugIn plugin(*path, bytes);
  // Unbound: the configuration reads and writes no cache file.
  PPDParser::CFileIOPlugIn no_cache;
  CfgSettings configuration(path->c_str(), &plugin, &no_cache, nullptr, nullptr, nullptr);
  if (configuration.LoadFromPPD() == 0 || configuration.GetSettings() == nullptr) {
    // Parses the same bytes a second time, just to find the line.
    const std::optional<long> line = FindMalformedStatement(*path, plugin, *bytes);
    check.line = line.value_or(0);
    check.error = line ? "malformed statement" : "not a usable PPD";
    return check;
  }
  DefaultsCheck(configuration).Report(configuration, check);
  check.passed = true;
  return check;
}
