// Resolves an IPP keyword to a choice of one PPD key: the exact name, then
// the name ignoring case and punctuation, then a table of synonyms, then, for
// page sizes, the page dimensions (within 1 point either way).
#ifndef DEVICES_IPP_CHOICE_NAMES_H
#define DEVICES_IPP_CHOICE_NAMES_H

#include <optional>
#include <string>
#include <string_view>

#include "ppd_names.h"

namespace vxipp {

/// The choice of \p key named by \p keyword, or nullopt.
std::optional<std::string> ResolveChoice(const PpdKey& key, std::string_view keyword);

/// The page-size choice of \p key for a PWG media name (e.g.
/// "iso_a4_210x297mm"), by name or by its dimensions.
std::optional<std::string> ResolveSizeName(const PpdNames& names, const PpdKey& key,
                                           std::string_view media);

/// The page-size choice of \p key for a page of \p width x \p height
/// hundredths of millimetres (as IPP's media-size gives them).
std::optional<std::string> ResolveSizeDimensions(const PpdNames& names, const PpdKey& key,
                                                 int width, int height);

}  // namespace vxipp

#endif  // DEVICES_IPP_CHOICE_NAMES_H
