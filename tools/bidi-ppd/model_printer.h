// Printing a loaded configuration's option model as text or JSON.
#ifndef BIDI_TOOLS_BIDI_PPD_MODEL_PRINTER_H
#define BIDI_TOOLS_BIDI_PPD_MODEL_PRINTER_H

#include <cstdio>
#include <string>

#include "config/cfg_settings.h"

/// UTF-8 of \p text; empty for null.
std::string Utf8(const char16_t* text);

/// The number of options and of resolved constraint targets.
struct ModelCounts {
  size_t keys = 0;
  size_t options = 0;
  size_t constraints = 0;
};
ModelCounts CountModel(CfgSettings& configuration);

/// Prints keys (display name, default, attributes), their options (value,
/// display and value texts) and the resolved constraints of slot 11.
/// \param [in] configuration loaded (GetSettings succeeded)
void PrintModel(CfgSettings& configuration, bool json, std::FILE* out);

#endif  // BIDI_TOOLS_BIDI_PPD_MODEL_PRINTER_H
