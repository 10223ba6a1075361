// A constraint relation as a flat list of edges grouped by the constraining
// (key, option) pair: what resolution works on and what a constraint list
// stores, without a tree node per pair.
#ifndef BIDI_CONFIG_CONSTRAINT_EDGES_H
#define BIDI_CONFIG_CONSTRAINT_EDGES_H

#include <span>
#include <vector>

#include "store/opt_constraints.h"

/// One constraint: choosing \c from excludes \c to.
struct ConstraintEdge {
  SlotPair from;
  SlotPair to;
};
/// Edges; "grouped" means the edges sharing a constraining pair are
/// adjacent, the groups in ascending order of that pair.
using ConstraintEdges = std::vector<ConstraintEdge>;

/// Calls \p visit(from, group) with each run of edges sharing a
/// constraining pair, in order.
template <class Visit>
void ForEachGroup(std::span<const ConstraintEdge> edges, Visit visit) {
  for (auto begin = edges.begin(); begin != edges.end();) {
    auto end = begin + 1;
    while (end != edges.end() && end->from == begin->from) ++end;
    visit(begin->from, std::span<const ConstraintEdge>(begin, end));
    begin = end;
  }
}

#endif  // BIDI_CONFIG_CONSTRAINT_EDGES_H
