// Companion file names: a path with its extension replaced (the ".LAN"
// extension module and the ".PBJ" cache file next to a PPD).
#ifndef BIDI_FOUNDATION_REPLACE_EXTENSION_H
#define BIDI_FOUNDATION_REPLACE_EXTENSION_H

/// Longest directory and file-name parts, terminator included, that the
/// path splitter accepts.
inline constexpr int kMaxDirectoryPart = 256;
inline constexpr int kMaxFileNamePart = 256;

/// Writes \p path with its extension (from the last '.' of the file name)
/// replaced by \p extension; directory and file name stay. A '.' is added
/// when \p extension lacks one; a null or empty \p extension just removes it.
/// \param [out] out      receives the path and a terminator
/// \param [in] capacity  size of \p out in characters
/// \return 1 when written. 0 when \p out or \p path is null, the directory or
///         file name is too long for the splitter, or the result and its
///         terminator do not fit (\p out then holds an empty string).
int ReplaceExtension(char16_t* out, int capacity, const char16_t* path, const char16_t* extension);

#endif  // BIDI_FOUNDATION_REPLACE_EXTENSION_H
