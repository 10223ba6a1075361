// Installable options of a PPD inferred from what the printer supports.
#include "installables.h"

#include <algorithm>
#include <set>
#include <utility>

#include "choice_names.h"
#include "logical_keys.h"

namespace vxipp {

namespace {

using Feature = std::pair<std::string, std::string>;  // PPD key, choice

// Choices of the keys the printer reports support for, split into those it
// supports and those it does not.
struct Evidence {
  std::set<Feature> supported;
  std::set<Feature> unsupported;

  void AddKey(const PpdKey* key, const std::vector<std::string>& keywords) {
    if (key == nullptr || keywords.empty()) return;
    std::set<std::string> resolved;
    for (const std::string& keyword : keywords) {
      if (std::optional<std::string> choice = ResolveChoice(*key, keyword))
        resolved.insert(*choice);
    }
    for (const std::string& choice : key->choices) {
      if (PpdNames::IsNoneChoice(choice)) continue;
      (resolved.count(choice) != 0 ? supported : unsupported).insert({key->name, choice});
    }
  }

  void AddFinishings(const PpdNames& ppd, const std::vector<int>& values) {
    if (values.empty()) return;
    for (const PpdFinishing& finishing : ppd.finishings()) {
      if (PpdNames::IsNoneChoice(finishing.choice)) continue;
      const bool has = std::find(values.begin(), values.end(), finishing.value) != values.end();
      if (has) supported.insert({finishing.key, finishing.choice});
    }
    for (const PpdFinishing& finishing : ppd.finishings()) {
      const Feature feature{finishing.key, finishing.choice};
      if (!PpdNames::IsNoneChoice(finishing.choice) && supported.count(feature) == 0) {
        unsupported.insert(feature);
      }
    }
  }
};

}  // namespace

// Whether one side of a constraint names \p key / \p choice; an empty choice
// names every choice but None, False and Off.
static bool Names(const std::string& side_key, const std::string& side_choice,
                  const std::string& key, const std::string& choice) {
  if (side_key != key) return false;
  return side_choice.empty() ? !PpdNames::IsNoneChoice(choice) : side_choice == choice;
}

// The features of \p set that a constraint ties to \p key / \p choice.
static std::set<Feature> TiedFeatures(const PpdNames& ppd, const std::string& key,
                                      const std::string& choice, const std::set<Feature>& set) {
  std::set<Feature> tied;
  for (const Feature& feature : set) {
    for (const PpdConstraint& c : ppd.constraints()) {
      if ((Names(c.key1, c.choice1, key, choice) &&
           Names(c.key2, c.choice2, feature.first, feature.second)) ||
          (Names(c.key2, c.choice2, key, choice) &&
           Names(c.key1, c.choice1, feature.first, feature.second))) {
        tied.insert(feature);
        break;
      }
    }
  }
  return tied;
}

static std::optional<std::string> InferChoice(const PpdNames& ppd, const PpdKey& key,
                                              const Evidence& evidence) {
  std::vector<std::string> candidates;
  std::size_t ruled_out = 0;
  std::size_t best_score = 0;
  std::optional<std::string> best;
  for (const std::string& choice : key.choices) {
    if (!TiedFeatures(ppd, key.name, choice, evidence.supported).empty()) {
      ++ruled_out;
      continue;
    }
    candidates.push_back(choice);
    const std::size_t score = TiedFeatures(ppd, key.name, choice, evidence.unsupported).size();
    if (score > best_score) {
      best_score = score;
      best = choice;
    }
  }
  if (best) return best;
  // Every choice but one contradicts the printer: that one is the evidence.
  if (ruled_out > 0 && candidates.size() == 1) return candidates.front();
  return std::nullopt;
}

Records InstallableRecords(const PrinterState& state, const Naming& naming) {
  Evidence evidence;
  evidence.AddKey(FindLogicalKey(naming, kInputSlot), state.sources_supported);
  evidence.AddKey(FindLogicalKey(naming, kDuplex), state.sides_supported);
  evidence.AddKey(FindLogicalKey(naming, kOutputBin), state.output_bins_supported);
  evidence.AddFinishings(naming.ppd, state.finishings_supported);
  Records records;
  for (const PpdKey& key : naming.ppd.keys()) {
    if (!key.installable) continue;
    if (std::optional<std::string> choice = InferChoice(naming.ppd, key, evidence)) {
      records.push_back({key.name, *choice});
    }
  }
  return records;
}

}  // namespace vxipp
