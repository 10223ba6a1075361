// PPDs made from a printer's attributes with libcupsfilters, with their
// defaults set to the printer's own.
#ifndef DEVICES_IPP_PPD_GENERATOR_H
#define DEVICES_IPP_PPD_GENERATOR_H

#include <cups/ipp.h>

#include <optional>
#include <string>

namespace vxipp {

/// The text of a PPD for the printer that answered \p response; nullopt when
/// the generator fails. Calls are serialised: the generator keeps state in
/// globals.
std::optional<std::string> GeneratePpd(ipp_t* response);

/// Writes \p text to a temporary file beside \p target (mode 0644) and
/// renames it onto \p target; false (and no temporary left) on failure.
[[nodiscard]] bool WriteFileAtomically(const std::string& target, const std::string& text);

}  // namespace vxipp

#endif  // DEVICES_IPP_PPD_GENERATOR_H
