#include "config/constraint_resolution.h"

#include <algorithm>
#include <string>

#include "ppd/constraint_block.h"
#include "store/base_soup.h"
#include "store/property_table.h"

OptionSlots::OptionSlots(const OptionForest* forest) {
  if (forest == nullptr) return;
  for (const auto& [key, entry] : *forest) {
    if (entry.options == nullptr) continue;
    std::vector<SoupSlotID> slots;
    slots.reserve(entry.options->size());
    for (const COptData& option : *entry.options) slots.push_back(option.GetSlot());
    keys_.emplace_back(key, std::move(slots));
  }
}

const std::vector<SoupSlotID>* OptionSlots::Of(SoupSlotID key) const {
  const auto found = std::lower_bound(keys_.begin(), keys_.end(), key,
                                      [](const auto& entry, SoupSlotID wanted) { return entry.first < wanted; });
  return found != keys_.end() && found->first == key ? &found->second : nullptr;
}

bool OptionSlots::Has(const SlotPair& pair) const {
  const std::vector<SoupSlotID>* slots = Of(pair.first);
  return slots != nullptr && std::find(slots->begin(), slots->end(), pair.second) != slots->end();
}

ResolutionContext::ResolutionContext(CBaseSoup* soup_in, const KVCache* settings_in, const OptionForest* forest)
    : soup(soup_in), settings(settings_in), options(forest) {
  if (soup != nullptr) {
    false_slot = soup->GetPropertySlot(VX_PROP_FALSE, false);
    none_slot = soup->GetPropertySlot(VX_PROP_NONE, false);
    off_slot = soup->GetPropertySlot(VX_PROP_OFF, false);
  }
}

static bool HasSetting(const ResolutionContext& context, SoupSlotID key) {
  return key >= 0 && context.settings != nullptr && context.settings->Get(key) != nullptr;
}

std::vector<SoupSlotID> SelectOptions(const ResolutionContext& context, const SlotPair& selection) {
  if (selection.first < 0) return {};
  const std::vector<SoupSlotID>* slots = context.options.Of(selection.first);
  if (slots == nullptr) return {};
  if (selection.second < 0) return *slots;
  if (std::find(slots->begin(), slots->end(), selection.second) == slots->end()) return {};
  return {selection.second};
}

// Orders edges by constraining pair, keeping each group's insertion order.
static void GroupByFrom(ConstraintEdges& edges) {
  std::stable_sort(edges.begin(), edges.end(),
                   [](const ConstraintEdge& left, const ConstraintEdge& right) { return left.from < right.from; });
}

// Calls \p visit with each group of edges sharing a constraining pair.
template <class Visit>
static void ForEachGroup(const ConstraintEdges& edges, Visit visit) {
  for (auto begin = edges.begin(); begin != edges.end();) {
    auto end = begin + 1;
    while (end != edges.end() && end->from == begin->from) ++end;
    visit(begin->from, std::span<const ConstraintEdge>(begin, end));
    begin = end;
  }
}

static SoupSlotID RowSlot(int16_t id) { return id < 0 ? -1 : id; }

ConstraintEdges ReadConstraintBlock(const ResolutionContext& context, std::span<const uint8_t> block) {
  ConstraintEdges edges;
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
    const std::vector<SoupSlotID> constraining = SelectOptions(context, first);
    const std::vector<SoupSlotID> targets = SelectOptions(context, second);
    for (SoupSlotID x : constraining) {
      for (SoupSlotID y : targets) edges.push_back({{first.first, x}, {second.first, y}});
    }
  }
  GroupByFrom(edges);
  return edges;
}

ConstraintEdges Normalise(const ResolutionContext& context, const ConstraintEdges& input) {
  ConstraintEdges output;
  std::vector<SlotPair> targets;
  ForEachGroup(input, [&](const SlotPair& from, std::span<const ConstraintEdge> group) {
    targets.clear();
    for (const ConstraintEdge& edge : group) targets.push_back(edge.to);
    std::sort(targets.begin(), targets.end());
    targets.erase(std::unique(targets.begin(), targets.end()), targets.end());
    for (auto begin = targets.begin(); begin != targets.end();) {
      const SoupSlotID key = begin->first;
      auto end = begin + 1;
      while (end != targets.end() && end->first == key) ++end;
      const std::vector<SoupSlotID>* options = context.options.Of(key);
      if (options != nullptr) {
        if (static_cast<size_t>(end - begin) < options->size()) {
          for (auto target = begin; target != end; ++target) output.push_back({from, *target});
        } else {
          output.push_back({from, {key, -1}});
        }
      }
      begin = end;
    }
  });
  return output;
}

ConstraintEdges Reverse(const ConstraintEdges& input) {
  ConstraintEdges output;
  output.reserve(input.size());
  for (const ConstraintEdge& edge : input) output.push_back({edge.to, edge.from});
  GroupByFrom(output);
  return output;
}

// The option of \p key left selectable when every option is excluded: the
// first null choice or the key's default, in list order; -1 when none.
static SoupSlotID ExemptOption(const ResolutionContext& context, SoupSlotID key,
                               const std::vector<SoupSlotID>& options) {
  const CKeySetting* setting = context.settings != nullptr ? context.settings->Get(key) : nullptr;
  const SoupSlotID default_slot = setting != nullptr ? setting->GetValueSlot() : SoupSlotID(-1);
  for (SoupSlotID slot : options) {
    if (slot < 0) continue;
    if (slot == context.false_slot || slot == context.none_slot || slot == context.off_slot ||
        slot == default_slot) {
      return slot;
    }
  }
  return -1;
}

ConstraintEdges Expand(const ResolutionContext& context, const ConstraintEdges& input) {
  ConstraintEdges output;
  ForEachGroup(input, [&](const SlotPair& from, std::span<const ConstraintEdge> group) {
    if (!context.options.Has(from)) return;
    for (const ConstraintEdge& edge : group) {
      if (edge.to.second >= 0) {
        if (context.options.Has(edge.to)) output.push_back(edge);
        continue;
      }
      const std::vector<SoupSlotID>* options = context.options.Of(edge.to.first);
      if (options == nullptr) continue;
      const SoupSlotID exempt = ExemptOption(context, edge.to.first, *options);
      for (SoupSlotID slot : *options) {
        if (exempt < 0 || slot != exempt) output.push_back({from, {edge.to.first, slot}});
      }
    }
  });
  return output;
}

// Stores grouped edges in \p output, one list per constraining pair.
static void StoreEdges(ConstraintEdges& edges, ConstraintForest& output) {
  output.Clear();
  ForEachGroup(edges, [&](const SlotPair& from, std::span<const ConstraintEdge> group) {
    std::vector<COptConstraints> targets;
    targets.reserve(group.size());
    for (const ConstraintEdge& edge : group) targets.emplace_back(edge.to.first, edge.to.second);
    output.SetKeyData(from, from.first);
    output.AddOptions(from, std::move(targets));
  });
}

void ResolveConstraints(const ResolutionContext& context, const ConstraintEdges& input, ConstraintForest& output) {
  ConstraintEdges resolved = Normalise(context, input);
  resolved = Reverse(resolved);
  resolved = Normalise(context, resolved);
  resolved = Expand(context, resolved);
  resolved = Reverse(resolved);
  resolved = Expand(context, resolved);
  StoreEdges(resolved, output);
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
  ConstraintEdges edges;
  for (const auto& [pair, entry] : input) {
    if (entry.options == nullptr || !context.options.Has(pair)) continue;
    // Renamed in this order, so texts a rename interns get their slots in it.
    const SlotPair renamed = Rename(context, pair, key_map);
    for (const COptConstraints& target : *entry.options) {
      if (context.options.Has(target.GetTarget())) {
        edges.push_back({renamed, Rename(context, target.GetTarget(), key_map)});
      }
    }
  }
  GroupByFrom(edges);
  StoreEdges(edges, output);
}
