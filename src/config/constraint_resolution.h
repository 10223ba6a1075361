// Constraint resolution: the rows of a PPD's constraint statements turned
// into a constraint forest of concrete (key, option) pairs, and the six
// transformations that drop constraints no choice could satisfy and keep
// one option of every key selectable.
#ifndef BIDI_CONFIG_CONSTRAINT_RESOLUTION_H
#define BIDI_CONFIG_CONSTRAINT_RESOLUTION_H

#include <cstdint>
#include <map>
#include <span>
#include <vector>

#include "store/key_forest.h"
#include "store/kv_cache.h"
#include "store/opt_constraints.h"

class CBaseSoup;

/// What every step reads: the configuration's soup, its default settings
/// and its key/option forest (all borrowed), and the slots of "False",
/// "None" and "Off" (-1 when absent).
struct ResolutionContext {
  CBaseSoup* soup = nullptr;
  const KVCache* settings = nullptr;
  OptionForest* forest = nullptr;
  SoupSlotID false_slot = -1;
  SoupSlotID none_slot = -1;
  SoupSlotID off_slot = -1;
};

/// A context over the three objects, resolving the three slots in \p soup
/// without adding texts.
ResolutionContext MakeResolutionContext(CBaseSoup* soup, const KVCache* settings, OptionForest* forest);

/// The option slots a selection stands for, in the forest's list order:
/// every option of the key for option slot -1, else the option with that
/// slot. Empty for a negative key, a key without options, or an option the
/// key does not have (a constraint naming an undefined option is dropped).
std::vector<SoupSlotID> SelectOptions(const ResolutionContext& context, const SlotPair& selection);

/// Adds to \p forest, for each option x of \p first and each option y of
/// \p second, the target (second key, y) under (first key, x).
/// \return 1 when both selections stand for options; 0 otherwise (nothing
///   added) or when \p forest is null
int AddConstraint(const ResolutionContext& context, ConstraintForest* forest, const SlotPair& first,
                  const SlotPair& second);

/// Adds the constraints of the rows of a PPD constraint block (its checked
/// reader skips rows that lie outside the block). A row names keys that
/// have default settings; when its second word is such a key the row means
/// (key, any option) -> (key2, option2), else (key, option) -> (key3, option4).
void ReadConstraintBlock(const ResolutionContext& context, ConstraintForest& output,
                         std::span<const uint8_t> block);

/// Merges each entry's targets per target key: the explicit option slots
/// (ascending, duplicates merged) when fewer than the key's stored option
/// list (duplicates counted), else the single target (key, -1). Targets of
/// keys without options are dropped. \p output is emptied first.
void Normalise(const ResolutionContext& context, const ConstraintForest& input, ConstraintForest& output);
/// The reversed relation: (k2, o2) -> (k1, o1) for every (k1, o1) -> (k2, o2).
void Reverse(const ConstraintForest& input, ConstraintForest& output);
/// Keeps entries whose constraining option exists, replaces a target
/// (k2, -1) by every option of k2 but one exempt option (the first that is
/// "False", "None", "Off" or k2's default, in list order) and drops targets
/// naming options that do not exist.
void Expand(const ResolutionContext& context, const ConstraintForest& input, ConstraintForest& output);
/// Normalise, Reverse, Normalise, Expand, Reverse, Expand; \p forest holds
/// the input and receives the result.
void ResolveConstraints(const ResolutionContext& context, ConstraintForest& forest);
/// Copies the entries whose constraining option exists, renaming keys
/// through \p key_map (a negative mapped key names the interned text of key
/// and option joined) and keeping only targets whose option exists.
void RenameKeys(const ResolutionContext& context, const ConstraintForest& input, ConstraintForest& output,
                const std::map<SoupSlotID, SoupSlotID>& key_map);

#endif  // BIDI_CONFIG_CONSTRAINT_RESOLUTION_H
