// Printing a loaded configuration's option model as text or JSON.
#ifndef BIDI_TOOLS_BIDI_PPD_MODEL_PRINTER_H
#define BIDI_TOOLS_BIDI_PPD_MODEL_PRINTER_H

#include <string>
#include <vector>

#include "config/cfg_settings.h"

/// UTF-8 of \p text; empty for null.
std::string Utf8(const char16_t* text);

/// One resolved constraint of slot 11: \p from rules out every target.
struct Constraint {
  SlotPair from;
  std::vector<SlotPair> targets;
};
/// The constraint list of slot 11, read back with every offset checked.
std::vector<Constraint> ReadConstraints(const CfgSettings& configuration);

/// The number of options and of resolved constraint targets.
struct ModelCounts {
  size_t keys = 0;
  size_t options = 0;
  size_t constraints = 0;
};
ModelCounts CountModel(CfgSettings& configuration);

/// Loads what a dump shows: the settings and the constraint block 11 (from
/// the cache file, else rebuilt from the PPD). \return false on failure
bool LoadModel(CfgSettings& configuration);

/// The model as text or JSON: keys (display name, default, attributes),
/// their options (value, display and value texts) and the resolved
/// constraints of slot 11.
/// \param [in] configuration loaded (LoadModel succeeded)
std::string DumpModel(CfgSettings& configuration, bool json);

#endif  // BIDI_TOOLS_BIDI_PPD_MODEL_PRINTER_H
