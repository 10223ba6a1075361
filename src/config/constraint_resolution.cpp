#include "config/constraint_resolution.h"

#include <set>
#include <string>

#include "ppd/constraint_block.h"
#include "store/base_soup.h"
#include "store/property_table.h"

ResolutionContext MakeResolutionContext(CBaseSoup* soup, const KVCache* settings, OptionForest* forest) {
  ResolutionContext context{soup, settings, forest};
  if (soup != nullptr) {
    context.false_slot = soup->GetPropertySlot(VX_PROP_FALSE, false);
    context.none_slot = soup->GetPropertySlot(VX_PROP_NONE, false);
    context.off_slot = soup->GetPropertySlot(VX_PROP_OFF, false);
  }
  return context;
}

static bool HasSetting(const ResolutionContext& context, SoupSlotID key) {
  return key >= 0 && context.settings != nullptr && context.settings->Get(key) != nullptr;
}

static bool HasOption(const ResolutionContext& context, const SlotPair& pair) {
  return context.forest != nullptr && context.forest->FindOption(pair.first, pair.second) != nullptr;
}

std::vector<SoupSlotID> SelectOptions(const ResolutionContext& context, const SlotPair& selection) {
  std::vector<SoupSlotID> slots;
  if (selection.first < 0 || context.forest == nullptr) return slots;
  const std::vector<COptData>* options = context.forest->GetOptions(selection.first);
  if (options == nullptr) return slots;
  for (const COptData& option : *options) {
    if (selection.second < 0) {
      slots.push_back(option.GetSlot());
    } else if (option.IsSlot(selection.second)) {
      slots.push_back(option.GetSlot());
      break;
    }
  }
  return slots;
}

int AddConstraint(const ResolutionContext& context, ConstraintForest* forest, const SlotPair& first,
                  const SlotPair& second) {
  if (forest == nullptr || first.first < 0 || second.first < 0) return 0;
  const std::vector<SoupSlotID> constraining = SelectOptions(context, first);
  const std::vector<SoupSlotID> targets = SelectOptions(context, second);
  if (constraining.empty() || targets.empty()) return 0;
  for (SoupSlotID x : constraining) {
    const SlotPair pair(first.first, x);
    forest->SetKeyData(pair, first.first);
    for (SoupSlotID y : targets) forest->AddOption(pair, COptConstraints(second.first, y));
  }
  return 1;
}

static SoupSlotID RowSlot(int16_t id) { return id < 0 ? -1 : id; }

void ReadConstraintBlock(const ResolutionContext& context, ConstraintForest& output,
                         std::span<const uint8_t> block) {
  for (const PPDParser::ConstraintRow& row : PPDParser::ReadConstraintRows(block)) {
    const SoupSlotID t1 = RowSlot(row.ids[0]);
    const SoupSlotID t2 = RowSlot(row.ids[1]);
    const SoupSlotID t3 = RowSlot(row.ids[2]);
    const SoupSlotID t4 = RowSlot(row.ids[3]);
    if (t1 < 0 || t2 < 0 || !HasSetting(context, t1)) continue;
    const bool second_word_is_key = HasSetting(context, t2);
    const SlotPair first = second_word_is_key ? SlotPair(t1, -1) : SlotPair(t1, t2);
    const SlotPair second = second_word_is_key ? SlotPair(t2, t3) : SlotPair(t3, t4);
    if (!HasSetting(context, second.first)) continue;
    AddConstraint(context, &output, first, second);
  }
}

void Normalise(const ResolutionContext& context, const ConstraintForest& input, ConstraintForest& output) {
  output.Clear();
  for (const auto& [pair, entry] : input) {
    if (entry.options == nullptr) continue;
    std::map<SoupSlotID, std::set<SoupSlotID>> groups;
    for (const COptConstraints& target : *entry.options) {
      groups[target.GetTarget().first].insert(target.GetTarget().second);
    }
    output.ClearOptions(pair);
    for (const auto& [key, slots] : groups) {
      const std::vector<COptData>* options =
          context.forest != nullptr ? context.forest->GetOptions(key) : nullptr;
      if (options == nullptr) continue;
      output.SetKeyData(pair, pair.first);
      if (slots.size() < options->size()) {
        for (SoupSlotID slot : slots) output.AddOption(pair, COptConstraints(key, slot));
      } else {
        output.AddOption(pair, COptConstraints(key, -1));
      }
    }
  }
}

void Reverse(const ConstraintForest& input, ConstraintForest& output) {
  output.Clear();
  for (const auto& [pair, entry] : input) {
    if (entry.options == nullptr) continue;
    for (const COptConstraints& target : *entry.options) {
      const SlotPair& reversed = target.GetTarget();
      output.SetKeyData(reversed, reversed.first);
      output.AddOption(reversed, COptConstraints(pair.first, pair.second));
    }
  }
}

// Whether an option may stay selectable when every option of its key is
// excluded: a null choice or the key's default.
static bool IsExemptable(const ResolutionContext& context, SoupSlotID key, SoupSlotID slot) {
  for (SoupSlotID null_slot : {context.false_slot, context.none_slot, context.off_slot}) {
    if (null_slot >= 0 && slot == null_slot) return true;
  }
  const CKeySetting* setting = context.settings != nullptr ? context.settings->Get(key) : nullptr;
  return setting != nullptr && setting->GetValueSlot() >= 0 && slot == setting->GetValueSlot();
}

static void ExpandWholeKey(const ResolutionContext& context, const SlotPair& pair, SoupSlotID key,
                           ConstraintForest& output) {
  const std::vector<COptData>* options = context.forest->GetOptions(key);
  if (options == nullptr) return;
  bool exempted = false;
  SoupSlotID exempt = -1;
  for (const COptData& option : *options) {
    const SoupSlotID slot = option.GetSlot();
    if (!exempted && IsExemptable(context, key, slot)) {
      exempted = true;
      exempt = slot;
      continue;
    }
    if (!exempted || slot != exempt) output.AddOption(pair, COptConstraints(key, slot));
  }
}

void Expand(const ResolutionContext& context, const ConstraintForest& input, ConstraintForest& output) {
  output.Clear();
  if (context.forest == nullptr) return;
  for (const auto& [pair, entry] : input) {
    if (entry.options == nullptr || !HasOption(context, pair)) continue;
    output.SetKeyData(pair, pair.first);
    for (const COptConstraints& target : *entry.options) {
      const SlotPair& excluded = target.GetTarget();
      if (excluded.second < 0) {
        ExpandWholeKey(context, pair, excluded.first, output);
      } else if (HasOption(context, excluded)) {
        output.AddOption(pair, target);
      }
    }
  }
}

void ResolveConstraints(const ResolutionContext& context, ConstraintForest& forest) {
  ConstraintForest scratch;
  Normalise(context, forest, scratch);
  Reverse(scratch, forest);
  Normalise(context, forest, scratch);
  Expand(context, scratch, forest);
  Reverse(forest, scratch);
  Expand(context, scratch, forest);
}

static SlotPair Rename(const ResolutionContext& context, const SlotPair& pair,
                       const std::map<SoupSlotID, SoupSlotID>& key_map) {
  const auto found = key_map.find(pair.first);
  if (found == key_map.end()) return pair;
  if (found->second >= 0) return {found->second, pair.second};
  const char16_t* key = context.soup != nullptr ? context.soup->GetString(pair.first) : nullptr;
  const char16_t* option = context.soup != nullptr ? context.soup->GetString(pair.second) : nullptr;
  if (key == nullptr) return {-1, pair.second};
  return {context.soup->InternString(std::u16string(key) + (option != nullptr ? option : u"")), pair.second};
}

void RenameKeys(const ResolutionContext& context, const ConstraintForest& input, ConstraintForest& output,
                const std::map<SoupSlotID, SoupSlotID>& key_map) {
  output.Clear();
  for (const auto& [pair, entry] : input) {
    if (entry.options == nullptr || !HasOption(context, pair)) continue;
    const SlotPair renamed = Rename(context, pair, key_map);
    output.SetKeyData(renamed, renamed.first);
    for (const COptConstraints& target : *entry.options) {
      if (!HasOption(context, target.GetTarget())) continue;
      const SlotPair excluded = Rename(context, target.GetTarget(), key_map);
      output.AddOption(renamed, COptConstraints(excluded.first, excluded.second));
    }
  }
}
