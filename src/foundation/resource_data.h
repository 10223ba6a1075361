// Resource lookup in a module opened as data (the ".LAN" extension module):
// by type, name and language, falling back to the language-neutral lookup.
#ifndef BIDI_FOUNDATION_RESOURCE_DATA_H
#define BIDI_FOUNDATION_RESOURCE_DATA_H

#include <cstddef>
#include <cstdint>

#include "platform/pe_image.h"

/// Finds the resource \p name of \p type stored under \p language, else the
/// one the language-neutral lookup picks.
/// \param [in] module    the module, or null
/// \param [in] type      resource type name (compared ignoring ASCII case)
/// \param [in] name      resource name (compared ignoring ASCII case)
/// \param [in] language  language id, e.g. 0x0409
/// \param [out] size     when not null: the resource's size in bytes, 0 when
///                       none was found
/// \return the resource's bytes, owned by \p module and valid while it lives;
///         null for a null module, type or name, when nothing is found, or
///         when the resource is empty.
const std::byte* LoadResourceData(const platform::PeImage* module, const char16_t* type,
                                  const char16_t* name, std::uint16_t language,
                                  std::uint32_t* size);

#endif  // BIDI_FOUNDATION_RESOURCE_DATA_H
