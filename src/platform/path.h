// Path split and join in the manner of _wsplitpath / _wmakepath, for '/'
// paths: the drive part is always empty, the directory keeps its trailing
// '/', and the extension starts at the last '.' of the file name.
// Works on narrow (UTF-8) and wide (UTF-16) paths alike.
#ifndef BIDI_PLATFORM_PATH_H
#define BIDI_PLATFORM_PATH_H

#include <string>
#include <string_view>

#include "platform/result.h"

namespace platform {

/// The four parts of a path; drive is always empty on this host.
template <class Char>
struct PathParts {
  std::basic_string<Char> drive;
  std::basic_string<Char> directory;  ///< up to and including the last '/'
  std::basic_string<Char> file_name;  ///< without the extension
  std::basic_string<Char> extension;  ///< from the last '.' of the file name, or empty
};

/// Splits \p path; "/a/b.c.d" gives directory "/a/", file name "b.c",
/// extension ".d"; ".profile" gives an empty file name and extension ".profile".
template <class Char>
PathParts<Char> SplitPath(std::basic_string_view<Char> path);

/// Joins the parts: a '/' is added after a directory that lacks one, and a
/// '.' before an extension that lacks one.
template <class Char>
std::basic_string<Char> JoinPath(const PathParts<Char>& parts);

/// \p path with "." segments, doubled slashes and "dir/.." pairs removed,
/// so that two spellings of one path compare equal. Lexical only: a
/// symlink before a ".." is not followed. "/a/./b//c/../x" gives "/a/b/x".
std::u16string LexicalPath(std::u16string_view path);

/// The file-system form (UTF-8) of a wide path. Unpaired surrogates fail
/// with kInvalidArgument rather than naming another file.
Result<std::string> NativePath(std::u16string_view path);

extern template PathParts<char> SplitPath(std::string_view);
extern template PathParts<char16_t> SplitPath(std::u16string_view);
extern template std::string JoinPath(const PathParts<char>&);
extern template std::u16string JoinPath(const PathParts<char16_t>&);

}  // namespace platform

#endif  // BIDI_PLATFORM_PATH_H
