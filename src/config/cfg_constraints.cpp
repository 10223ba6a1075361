// A configuration's constraint blocks: the PPD builder's constraint rows
// read and resolved, then stored twice with one key renamed.
#include <algorithm>
#include <map>
#include <vector>

#include "config/cfg_settings.h"
#include "config/constraint_list.h"
#include "config/constraint_resolution.h"
#include "ppd/constraint_block.h"
#include "ppd/ppd_settings.h"
#include "store/property_table.h"

bool CfgSettings::BuildConstraints(const PPDParser::CPPDSettings& document, BlockStringSink& sink) {
  const uint32_t size = PPDParser::WriteConstraintBlock(document, InternBlockString, &sink, nullptr, 0);
  if (size == 0) return false;
  std::vector<uint8_t> block(size);
  const uint32_t written = PPDParser::WriteConstraintBlock(document, InternBlockString, &sink, block.data(), size);
  if (written == 0) return false;
  const ResolutionContext context(&soup_, &settings_, &forest_);
  const ConstraintEdges resolved =
      ResolveConstraints(context, ReadConstraintBlock(context, std::span(block).first(written)));
  StoreConstraintBlock(context, resolved, kPageSizeConstraintSlot, VX_PROP_VXPRINTSIZE, VX_PROP_PAGESIZE);
  StoreConstraintBlock(context, resolved, kPrintSizeConstraintSlot, VX_PROP_PAGESIZE, VX_PROP_VXPRINTSIZE);
  return true;
}

void CfgSettings::StoreConstraintBlock(const ResolutionContext& context, const ConstraintEdges& resolved,
                                       uint32_t slot, int32_t from_property, int32_t to_property) {
  // Both names are added to the soup when absent, the renamed one first:
  // the soup written to the cache file holds them as every other
  // component's does.
  const SoupSlotID from = soup_.GetPropertySlot(from_property, true);
  const SoupSlotID to = soup_.GetPropertySlot(to_property, true);
  std::map<SoupSlotID, SoupSlotID> key_map;
  if (from >= 0) key_map[from] = to;
  // Resolution keeps only options that exist, so when no edge names the
  // renamed key the resolved edges are stored as they are.
  const auto names_from = [from](const ConstraintEdge& edge) {
    return edge.from.first == from || edge.to.first == from;
  };
  const ConstraintEdges* stored = &resolved;
  ConstraintEdges renamed;
  if (!key_map.empty() && std::any_of(resolved.begin(), resolved.end(), names_from)) {
    renamed = RenameKeys(context, resolved, key_map);
    stored = &renamed;
  }
  blocks_.Free(slot);
  const uint32_t size = WriteConstraintListBlock(*stored, nullptr, 0);
  if (size > kMaxCacheFileLength || !blocks_.Alloc(slot, size)) return;
  blocks_.SetSize(slot, WriteConstraintListBlock(*stored, blocks_.Get(slot).data(), size));
}
