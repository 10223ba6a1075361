// The runtime directory that holds every named object (mutex lock files,
// shared blocks) and the RPC endpoint.
//
// It is BIDI_RUNTIME_DIR, else $XDG_RUNTIME_DIR/bidi, else /tmp/bidi-<uid>.
// A missing directory is created with mode 0700 (its parent must exist). An
// existing one is used only when it is a real directory (not a symlink),
// owned by the effective user and closed to group and others.
#ifndef BIDI_PLATFORM_RUNTIME_DIR_H
#define BIDI_PLATFORM_RUNTIME_DIR_H

#include <string>
#include <string_view>

#include "platform/result.h"

namespace platform {

/// The checked runtime directory, created if missing. kUnsafe when it is a
/// symlink, not a directory, not ours or open to others; other errors when
/// it cannot be created. Reads the environment on every call.
Result<std::string> RuntimeDirectory();

/// Why RuntimeDirectory() fails, as one line naming the directory
/// ("runtime directory /tmp/bidi-0 is a symlink"); empty when it succeeds.
std::string RuntimeDirectoryProblem();

/// The path of the named object \p name with \p suffix (e.g. ".lock") in the
/// runtime directory. Every '/' of the name is replaced by '_' so a name is
/// always one file name. kInvalidArgument for an empty name, a name with a
/// NUL, or a file name longer than 255 bytes.
Result<std::string> RuntimeObjectPath(std::string_view name, std::string_view suffix);

}  // namespace platform

#endif  // BIDI_PLATFORM_RUNTIME_DIR_H
