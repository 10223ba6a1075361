// The identity of a file named by a wide path: what tells a configuration
// whether its PPD is still the file it was built from.
#ifndef BIDI_CONFIG_FILE_IDENTITY_H
#define BIDI_CONFIG_FILE_IDENTITY_H

#include <optional>
#include <string>

#include "platform/file.h"

/// The identity of the file at \p path; nullopt when it is missing or its
/// status cannot be read (a file that appears later then differs).
std::optional<platform::FileIdentity> GetFileIdentity(const std::u16string& path);

#endif  // BIDI_CONFIG_FILE_IDENTITY_H
