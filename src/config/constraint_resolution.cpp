// Resolving a PPD's constraint rows into the edges of the stored relation.
#include "config/constraint_resolution.h"

#include <algorithm>
#include <numeric>
#include <string>

#include "ppd/constraint_block.h"
#include "store/base_soup.h"
#include "store/property_table.h"

// Expands constraint rows into edges between (key, option) pairs, then filters, reverses and
// renames those edges. ReadConstraintBlock emits edges in row order; Normalise sorts them into the
// groups that Reverse, Expand and RenameKeys expect, and ResolveConstraints chains the first three
// of these. All of them look options up through the OptionSlots inside a ResolutionContext, built
// once from the forest. Its ordinals also let SortEdges and Reverse order edges by counting, with
// a comparison sort as fallback when a pair has no ordinal.
OptionSlots::OptionSlots(const OptionForest* forest) {
  if (forest == nullptr) return;
  // Each list's end is kept as an offset, since slots_ may still reallocate while it grows and
  // would leave spans dangling.
  std::vector<std::pair<SoupSlotID, size_t>> ends;
  for (const auto& [key, entry] : *forest) {
    if (entry.options == nullptr) continue;
    for (const COptData& option : *entry.options) slots_.push_back(option.GetSlot());
    ends.emplace_back(key, slots_.size());
  }
  ordered_.reserve(slots_.size() + ends.size());
  std::vector<size_t> ordered_ends;
  size_t begin = 0;
  for (const auto& [key, end] : ends) {
    const size_t first = ordered_.size();
    // The -1 gives the whole-key pair (key, -1) an ordinal of its own, ahead of the key's options.
    // A first key with options 9, 3, 9 takes ordinals 0 to 2 for -1, 3, 9, and the next key starts
    // at 3.
    ordered_.push_back(-1);
    ordered_.insert(ordered_.end(), slots_.begin() + begin, slots_.begin() + end);
    std::sort(ordered_.begin() + first, ordered_.end());
    ordered_.erase(std::unique(ordered_.begin() + first, ordered_.end()), ordered_.end());
    ordered_ends.push_back(ordered_.size());
    begin = end;
  }
  keys_.reserve(ends.size());
  begin = 0;
  size_t ordered_begin = 0;
  for (size_t index = 0; index < ends.size(); ++index) {
    const auto& [key, end] = ends[index];
    // Spans are taken only now that both vectors have their final contents.
    const std::span<const SoupSlotID> ordered(ordered_.begin() + ordered_begin, ordered_.begin() + ordered_ends[index]);
    keys_.push_back({key, std::span<const SoupSlotID>(slots_).subspan(begin, end - begin), ordered});
    begin = end;
    ordered_begin = ordered_ends[index];
  }
  // The last key must be the largest, so the forest has to iterate in ascending key order. With a
  // largest key of 7 the table gets 8 entries, and gaps stay -1.
  if (!keys_.empty() && keys_.back().key >= 0) position_.assign(size_t(int32_t{keys_.back().key}) + 1, -1);
  for (size_t index = 0; index < keys_.size(); ++index) {
    if (keys_[index].key >= 0) position_[int32_t{keys_[index].key}] = static_cast<int32_t>(index);
  }
}

// Non-negative keys are looked up directly in position_; negative keys have no place there and are
// found by binary search in keys_.
const OptionSlots::Key* OptionSlots::Find(SoupSlotID key) const {
  if (key >= 0) {
    if (static_cast<size_t>(int32_t{key}) >= position_.size()) return nullptr;
    const int32_t index = position_[int32_t{key}];
    return index >= 0 ? &keys_[index] : nullptr;
  }
  const auto found = std::lower_bound(keys_.begin(), keys_.end(), key,
                                      [](const Key& entry, SoupSlotID wanted) { return entry.key < wanted; });
  return found != keys_.end() && found->key == key ? &*found : nullptr;
}

const std::span<const SoupSlotID>* OptionSlots::Of(SoupSlotID key) const {
  const Key* found = Find(key);
  return found != nullptr ? &found->options : nullptr;
}

bool OptionSlots::Has(const SlotPair& pair) const {
  // The list keeps the forest's order, not slot order, so the search has to be linear.
  const std::span<const SoupSlotID>* slots = Of(pair.first);
  return slots != nullptr && std::find(slots->begin(), slots->end(), pair.second) != slots->end();
}

int64_t OptionSlots::Ordinal(const SlotPair& pair) const {
  const Key* found = Find(pair.first);
  if (found == nullptr) return -1;
  const auto option = std::lower_bound(found->ordered.begin(), found->ordered.end(), pair.second);
  if (option == found->ordered.end() || *option != pair.second) return -1;
  // Every ordered span lies inside ordered_, so the distance from its start is the rank over all
  // keys. If the first key holds -1, 3, 9 and the second -1, 2, the second key's option 2 has
  // ordinal 4.
  return &*option - ordered_.data();
}

ResolutionContext::ResolutionContext(CBaseSoup* soup_in, const KVCache* settings_in, const OptionForest* forest)
    : soup(soup_in), settings(settings_in), options(forest) {
  // Created when absent, in this order: the soup written to the cache file
  // holds these texts as every other component's does.
  if (soup != nullptr) {
    false_slot = soup->GetPropertySlot(VX_PROP_FALSE, true);
    none_slot = soup->GetPropertySlot(VX_PROP_NONE, true);
    off_slot = soup->GetPropertySlot(VX_PROP_OFF, true);
  }
}

static bool HasSetting(const ResolutionContext& context, SoupSlotID key) {
  return key >= 0 && context.settings != nullptr && context.settings->Get(key) != nullptr;
}

std::span<const SoupSlotID> SelectOptions(const ResolutionContext& context, const SlotPair& selection) {
  if (selection.first < 0) return {};
  const std::span<const SoupSlotID>* slots = context.options.Of(selection.first);
  if (slots == nullptr) return {};
  if (selection.second < 0) return *slots;
  const auto found = std::find(slots->begin(), slots->end(), selection.second);
  if (found == slots->end()) return {};
  // A span of one element inside the stored list; an option listed twice is still selected once.
  return {found, 1};
}

// A pair as one unsigned number ordered like the pair (signed slots).
static uint64_t PairOrder(const SlotPair& pair) {
  // Flipping the sign bit makes unsigned comparison follow signed order: -1 becomes 0x7FFFFFFF and
  // 0 becomes 0x80000000, so (key, -1) sorts before the key's options.
  constexpr uint32_t kSignBit = 0x80000000u;
  return (uint64_t{static_cast<uint32_t>(int32_t{pair.first}) ^ kSignBit} << 32) |
         (static_cast<uint32_t>(int32_t{pair.second}) ^ kSignBit);
}

// Whole edges in ascending order; a function object so sorts inline it.
struct EdgeLess {
  bool operator()(const ConstraintEdge& left, const ConstraintEdge& right) const {
    const uint64_t left_from = PairOrder(left.from);
    const uint64_t right_from = PairOrder(right.from);
    return left_from != right_from ? left_from < right_from : PairOrder(left.to) < PairOrder(right.to);
  }
};

static bool SameEdge(const ConstraintEdge& left, const ConstraintEdge& right) {
  return left.from == right.from && left.to == right.to;
}

// Orders \p edges stably by the ordinal of their \p member pair; false,
// leaving them as they are, when a pair has none.
static bool CountingSort(const OptionSlots& options, ConstraintEdges& edges, SlotPair ConstraintEdge::*member) {
  std::vector<uint32_t> ordinals(edges.size());
  // Counts go one place to the right, so after the running sum starts[n] is the first output index
  // for ordinal n. Ordinals 2, 0, 2 with three pairs count as 0, 1, 0, 2 and sum to 0, 1, 1, 3:
  // ordinal 0 goes to index 0, ordinal 2 to indexes 1 and 2.
  std::vector<uint32_t> starts(options.PairCount() + 1, 0);
  for (size_t index = 0; index < edges.size(); ++index) {
    const int64_t ordinal = options.Ordinal(edges[index].*member);
    if (ordinal < 0) return false;
    ordinals[index] = static_cast<uint32_t>(ordinal);
    ++starts[ordinal + 1];
  }
  std::partial_sum(starts.begin(), starts.end(), starts.begin());
  ConstraintEdges sorted(edges.size());
  for (size_t index = 0; index < edges.size(); ++index) sorted[starts[ordinals[index]]++] = edges[index];
  edges = std::move(sorted);
  return true;
}

// Sorts whole edges, by counting when every pair has an ordinal.
static void SortEdges(const OptionSlots& options, ConstraintEdges& edges) {
  if (std::is_sorted(edges.begin(), edges.end(), EdgeLess())) return;
  // The less significant member is sorted first; the second pass is stable and so keeps the order
  // of targets within equal constraining pairs. If only the second pass fails, the edges are
  // merely reordered and the full sort below still works.
  if (CountingSort(options, edges, &ConstraintEdge::to) && CountingSort(options, edges, &ConstraintEdge::from)) {
    return;
  }
  std::sort(edges.begin(), edges.end(), EdgeLess());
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
    // Words 4, 7, 2, -1 read as (4, any) -> (7, 2) when 7 has a setting, otherwise as (4, 7) ->
    // (2, any).
    const SlotPair first = second_word_is_key ? SlotPair(t1, -1) : SlotPair(t1, t2);
    const SlotPair second = second_word_is_key ? SlotPair(t2, t3) : SlotPair(t3, t4);
    // This also rejects a negative third word in the second form, because HasSetting is false for
    // negative keys.
    if (!HasSetting(context, second.first)) continue;
    const std::span<const SoupSlotID> constraining = SelectOptions(context, first);
    const std::span<const SoupSlotID> targets = SelectOptions(context, second);
    // Three constraining options and two targets give six edges; an empty selection on either side
    // gives none.
    for (SoupSlotID x : constraining) {
      for (SoupSlotID y : targets) edges.push_back({{first.first, x}, {second.first, y}});
    }
  }
  return edges;
}

ConstraintEdges Normalise(const ResolutionContext& context, ConstraintEdges input) {
  // Sorting whole edges groups them and orders each group's targets.
  SortEdges(context.options, input);
  // Duplicates must go before the size comparison below, or repeated rows could make a partial
  // exclusion look complete.
  input.erase(std::unique(input.begin(), input.end(), SameEdge), input.end());
  ConstraintEdges output;
  output.reserve(input.size());
  for (auto begin = input.begin(); begin != input.end();) {
    const SlotPair& from = begin->from;
    const SoupSlotID key = begin->to.first;
    auto end = begin + 1;
    while (end != input.end() && end->from == from && end->to.first == key) ++end;
    const std::span<const SoupSlotID>* options = context.options.Of(key);
    if (options != nullptr) {
      // With options 3 and 9, targets 3 and 9 collapse to (key, -1), while target 3 alone stays
      // explicit. Expand spares an exempt option only for collapsed targets, so this choice
      // decides which keys get one.
      if (static_cast<size_t>(end - begin) < options->size()) {
        output.insert(output.end(), begin, end);
      } else {
        output.push_back({from, {key, -1}});
      }
    }
    begin = end;
  }
  return output;
}

ConstraintEdges Reverse(const ResolutionContext& context, const ConstraintEdges& input) {
  ConstraintEdges output;
  output.reserve(input.size());
  for (const ConstraintEdge& edge : input) output.push_back({edge.to, edge.from});
  // Input grouped by ascending from gives each new group its targets in
  // ascending order already: a stable grouping is a sort of whole edges.
  if (!CountingSort(context.options, output, &ConstraintEdge::from)) {
    std::sort(output.begin(), output.end(), EdgeLess());
  }
  return output;
}

// The option of \p key left selectable when every option is excluded: the
// first null choice or the key's default, in list order; -1 when none.
static SoupSlotID ExemptOption(const ResolutionContext& context, SoupSlotID key,
                               std::span<const SoupSlotID> options) {
  const CKeySetting* setting = context.settings != nullptr ? context.settings->Get(key) : nullptr;
  const SoupSlotID default_slot = setting != nullptr ? setting->GetValueSlot() : SoupSlotID(-1);
  for (SoupSlotID slot : options) {
    // Skipping negative slots keeps an option from matching a default or null-choice slot that is
    // itself -1 because there is no setting or no soup.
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
    // A constraining pair (key, -1), left by reversing a collapsed target, is dropped here too
    // unless the list itself holds -1.
    if (!context.options.Has(from)) return;
    for (const ConstraintEdge& edge : group) {
      if (edge.to.second >= 0) {
        if (context.options.Has(edge.to)) output.push_back(edge);
        continue;
      }
      const std::span<const SoupSlotID>* options = context.options.Of(edge.to.first);
      if (options == nullptr) continue;
      const SoupSlotID exempt = ExemptOption(context, edge.to.first, *options);
      for (SoupSlotID slot : *options) {
        // Comparing by slot leaves out every duplicate of the exempt option as well.
        if (exempt < 0 || slot != exempt) output.push_back({from, {edge.to.first, slot}});
      }
    }
  });
  return output;
}

// Let key 4 have options 1, 2 and key 7 options 5, 6. If (4, 1) excludes both 5 and 6, the target
// collapses to (7, -1), is reversed into a constraining pair and dropped by the first Expand. If
// (4, 1) and (4, 2) both exclude (7, 5), the second Normalise gives (7, 5) -> (4, -1); with option
// 1 exempt, Expand leaves (4, 2), and the result is (4, 2) -> (7, 5).
ConstraintEdges ResolveConstraints(const ResolutionContext& context, ConstraintEdges input) {
  ConstraintEdges resolved = Normalise(context, std::move(input));
  resolved = Reverse(context, resolved);
  resolved = Normalise(context, std::move(resolved));
  resolved = Expand(context, resolved);
  resolved = Reverse(context, resolved);
  return Expand(context, resolved);
}

static SlotPair Rename(const ResolutionContext& context, const SlotPair& pair,
                       const std::map<SoupSlotID, SoupSlotID>& key_map) {
  const auto found = key_map.find(pair.first);
  if (found == key_map.end()) return pair;
  if (found->second >= 0) return {found->second, pair.second};
  const char16_t* key = context.soup != nullptr ? context.soup->GetString(pair.first) : nullptr;
  const char16_t* option = context.soup != nullptr ? context.soup->GetString(pair.second) : nullptr;
  // Without a soup the key text is null as well, so the interning below is reached only with a
  // soup.
  if (key == nullptr) return {-1, pair.second};
  return {context.soup->InternString(std::u16string(key) + (option != nullptr ? option : u"")), pair.second};
}

ConstraintEdges RenameKeys(const ResolutionContext& context, const ConstraintEdges& input,
                           const std::map<SoupSlotID, SoupSlotID>& key_map) {
  // Renamed groups, each a range of edges.
  struct Group {
    SlotPair from;
    size_t begin;
    size_t end;
  };
  ConstraintEdges renamed_edges;
  renamed_edges.reserve(input.size());
  std::vector<Group> groups;
  ForEachGroup(input, [&](const SlotPair& from, std::span<const ConstraintEdge> group) {
    // Existence is checked under the original key, since the option lists know nothing of renamed
    // keys.
    if (!context.options.Has(from)) return;
    // Renamed in this order, so texts a rename interns get their slots in it.
    const SlotPair renamed = Rename(context, from, key_map);
    const size_t begin = renamed_edges.size();
    for (const ConstraintEdge& edge : group) {
      if (context.options.Has(edge.to)) renamed_edges.push_back({renamed, Rename(context, edge.to, key_map)});
    }
    // A group whose targets were all dropped leaves no entry.
    if (renamed_edges.size() > begin) groups.push_back({renamed, begin, renamed_edges.size()});
  });
  // A renamed key may sort elsewhere or meet another group; a stable sort of
  // the few groups keeps the order of groups that meet.
  std::stable_sort(groups.begin(), groups.end(),
                   [](const Group& left, const Group& right) { return left.from < right.from; });
  ConstraintEdges output;
  output.reserve(renamed_edges.size());
  for (const Group& group : groups) {
    // Groups renamed to the same pair now lie side by side and read as one group; equal targets
    // among them are not merged.
    output.insert(output.end(), renamed_edges.begin() + group.begin, renamed_edges.begin() + group.end);
  }
  return output;
}
