// Constraint resolution: the rows of a PPD's constraint statements turned
// into constraints between concrete (key, option) pairs, and the six
// transformations that drop constraints no choice could satisfy and keep
// one option of every key selectable.
#ifndef BIDI_CONFIG_CONSTRAINT_RESOLUTION_H
#define BIDI_CONFIG_CONSTRAINT_RESOLUTION_H

#include <cstdint>
#include <map>
#include <span>
#include <utility>
#include <vector>

#include "config/constraint_edges.h"
#include "store/key_forest.h"
#include "store/kv_cache.h"

class CBaseSoup;

/// The option slots of every key of a forest, in list order (duplicates
/// kept), read once so resolution does not walk option objects per lookup;
/// and an ordinal for each pair a resolution can name, so edges sort by
/// counting.
class OptionSlots {
 public:
  explicit OptionSlots(const OptionForest* forest);
  OptionSlots(const OptionSlots&) = delete;  // the lists point into the member vectors
  OptionSlots& operator=(const OptionSlots&) = delete;
  /// The key's option slots; null when the key has no option list.
  const std::span<const SoupSlotID>* Of(SoupSlotID key) const;
  /// Whether the key has an option with slot \p pair.second.
  bool Has(const SlotPair& pair) const;
  /// The number of pairs with an ordinal.
  size_t PairCount() const { return ordered_.size(); }
  /// The pair's rank, in pair order, among (key, -1) and (key, option) of
  /// every key with an option list; -1 for any other pair.
  int64_t Ordinal(const SlotPair& pair) const;

 private:
  struct Key {
    SoupSlotID key;
    std::span<const SoupSlotID> options;  ///< in list order
    std::span<const SoupSlotID> ordered;  ///< -1 and the options, ascending and distinct
  };
  const Key* Find(SoupSlotID key) const;

  std::vector<SoupSlotID> slots_;    ///< every list, one after another
  std::vector<SoupSlotID> ordered_;  ///< every ordered list; an index in it is an ordinal
  std::vector<Key> keys_;            ///< ascending by key
  std::vector<int32_t> position_;    ///< index in keys_ by key slot (-1 none), for keys 0 to the largest
};

/// What every step reads: the configuration's soup, its default settings
/// and its key/option forest (all borrowed, the forest unchanged while the
/// context lives), and the slots of "False", "None" and "Off", added to the
/// soup when absent (-1 without a soup).
struct ResolutionContext {
  ResolutionContext(CBaseSoup* soup, const KVCache* settings, const OptionForest* forest);
  CBaseSoup* soup = nullptr;
  const KVCache* settings = nullptr;
  OptionSlots options;
  SoupSlotID false_slot = -1;
  SoupSlotID none_slot = -1;
  SoupSlotID off_slot = -1;
};

/// The option slots a selection stands for, in the forest's list order:
/// every option of the key for option slot -1, else the option with that
/// slot. Empty for a negative key, a key without options, or an option the
/// key does not have (a constraint naming an undefined option is dropped).
/// Points into \p context.
std::span<const SoupSlotID> SelectOptions(const ResolutionContext& context, const SlotPair& selection);

/// The constraints of the rows of a PPD constraint block (its checked
/// reader skips rows that lie outside the block). A row names keys that
/// have default settings; when its second word is such a key the row means
/// (key, any option) -> (key2, option2), else (key, option) -> (key3, option4);
/// each stands for every constraining option x and target option y. In row
/// order, not grouped.
ConstraintEdges ReadConstraintBlock(const ResolutionContext& context, std::span<const uint8_t> block);

/// Groups \p input (in any order) and merges each group's targets per
/// target key: the explicit option slots (ascending, duplicates merged) when
/// fewer than the key's stored option list (duplicates counted), else the
/// single target (key, -1). Targets of keys without options are dropped.
ConstraintEdges Normalise(const ResolutionContext& context, ConstraintEdges input);
/// The reversed relation of grouped \p input, grouped: (k2, o2) -> (k1, o1)
/// for every (k1, o1) -> (k2, o2), each group's targets ascending (which is
/// also the order they come in).
ConstraintEdges Reverse(const ResolutionContext& context, const ConstraintEdges& input);
/// Keeps groups whose constraining option exists, replaces a target
/// (k2, -1) by every option of k2 but one exempt option (the first that is
/// "False", "None", "Off" or k2's default, in list order) and drops targets
/// naming options that do not exist. Grouped input gives grouped output.
ConstraintEdges Expand(const ResolutionContext& context, const ConstraintEdges& input);
/// Normalise, Reverse, Normalise, Expand, Reverse, Expand of \p input;
/// grouped.
ConstraintEdges ResolveConstraints(const ResolutionContext& context, ConstraintEdges input);
/// Copies the groups of grouped \p input whose constraining option exists,
/// renaming keys through \p key_map (a negative mapped key names the
/// interned text of key and option joined) and keeping only targets whose
/// option exists. Grouped again; groups that meet keep their input order.
ConstraintEdges RenameKeys(const ResolutionContext& context, const ConstraintEdges& input,
                           const std::map<SoupSlotID, SoupSlotID>& key_map);

#endif  // BIDI_CONFIG_CONSTRAINT_RESOLUTION_H
