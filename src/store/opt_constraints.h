// COptConstraints and the constraint forest: which option choices exclude
// each other. An entry keyed by (key slot, option slot) lists the targets
// that cannot be chosen together with it.
#ifndef BIDI_STORE_OPT_CONSTRAINTS_H
#define BIDI_STORE_OPT_CONSTRAINTS_H

#include <utility>

#include "store/key_forest.h"
#include "store/soup_slot_id.h"

/// A (key slot, option slot) selection; option slot -1 means every option
/// of the key. Ordered by key slot, then option slot, as signed integers.
using SlotPair = std::pair<SoupSlotID, SoupSlotID>;

/// One excluded target: a key and option (-1 = every option of the key).
class COptConstraints {
 public:
  COptConstraints(SoupSlotID key_slot, SoupSlotID option_slot);
  ~COptConstraints();
  COptConstraints(const COptConstraints&) = default;
  COptConstraints& operator=(const COptConstraints&) = default;

  const SlotPair& GetTarget() const { return target_; }

 private:
  SlotPair target_;
};

/// Constraining (key, option) -> its key slot as key data, and its excluded
/// targets in insertion order (duplicates kept).
using ConstraintForest = KeyForest<SlotPair, SoupSlotID, COptConstraints>;

#endif  // BIDI_STORE_OPT_CONSTRAINTS_H
