// ReplaceExtension over the platform's path split and join.
#include "foundation/replace_extension.h"

#include <algorithm>
#include <string>

#include "platform/path.h"

// Splits the path, swaps its extension and rejoins it in a temporary string, so out never receives
// a truncated path.
int ReplaceExtension(char16_t* out, int capacity, const char16_t* path, const char16_t* extension) {
  if (out == nullptr || capacity <= 0) return 0;
  // Cleared before path is read, so path must not share this buffer.
  out[0] = u'\0';
  if (path == nullptr) return 0;
  platform::PathParts<char16_t> parts = platform::SplitPath(std::u16string_view(path));
  // Sizes exclude the terminator: 255 units pass, 256 fail.
  if (parts.directory.size() >= static_cast<std::size_t>(kMaxDirectoryPart) ||
      parts.file_name.size() >= static_cast<std::size_t>(kMaxFileNamePart)) {
    return 0;
  }
  parts.extension = extension ? extension : u"";
  const std::u16string joined = platform::JoinPath(parts);
  // Equality fails too: 10 units need a capacity of 11.
  if (joined.size() >= static_cast<std::size_t>(capacity)) return 0;
  std::copy(joined.begin(), joined.end(), out);
  out[joined.size()] = u'\0';
  return 1;
}
