// One excluded target of a constraint.
#include "store/opt_constraints.h"

COptConstraints::COptConstraints(SoupSlotID key_slot, SoupSlotID option_slot)
    : target_(key_slot, option_slot) {}

COptConstraints::~COptConstraints() = default;
