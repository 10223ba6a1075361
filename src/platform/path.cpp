// Splitting and joining paths; wide paths to native ones.
#include "platform/path.h"

#include <algorithm>
#include <vector>

#include "platform/code_page.h"

namespace platform {

// Cuts and rebuilds paths as text, without asking the file system. SplitPath cuts after the last
// '/', then at the last '.' of what follows, so a dot in a directory name starts no extension;
// JoinPath puts the parts back. LexicalPath and NativePath take wide paths.
template <class Char>
PathParts<Char> SplitPath(std::basic_string_view<Char> path) {
  PathParts<Char> parts;
  std::size_t slash = path.rfind(Char('/'));
  std::size_t name_start = slash == std::basic_string_view<Char>::npos ? 0 : slash + 1;
  parts.directory = path.substr(0, name_start);
  std::basic_string_view<Char> name = path.substr(name_start);
  std::size_t dot = name.rfind(Char('.'));
  if (dot == std::basic_string_view<Char>::npos) dot = name.size();
  parts.file_name = name.substr(0, dot);
  parts.extension = name.substr(dot);
  return parts;
}

template <class Char>
std::basic_string<Char> JoinPath(const PathParts<Char>& parts) {
  std::basic_string<Char> path = parts.drive + parts.directory;
  // An empty directory gets no '/', or a relative name would become absolute.
  if (!parts.directory.empty() && parts.directory.back() != Char('/')) path += Char('/');
  path += parts.file_name;
  if (!parts.extension.empty() && parts.extension.front() != Char('.')) path += Char('.');
  path += parts.extension;
  return path;
}

// The bodies live here and the header declares these extern, so another character type would need
// its own line.
template PathParts<char> SplitPath(std::string_view);
template PathParts<char16_t> SplitPath(std::u16string_view);
template std::string JoinPath(const PathParts<char>&);
template std::u16string JoinPath(const PathParts<char16_t>&);

std::u16string LexicalPath(std::u16string_view path) {
  std::vector<std::u16string_view> segments;
  std::size_t start = 0;
  // The bound is inclusive so that a trailing '/' yields a last empty segment: "a/" stays "a/".
  while (start <= path.size()) {
    std::size_t slash = std::min(path.find(u'/', start), path.size());
    std::u16string_view segment = path.substr(start, slash - start);
    if (segment == u"..") {
      // ".." removes a real name only; after the root, another ".." or nothing it stays, so
      // "../../a" is unchanged.
      if (!segments.empty() && !segments.back().empty() && segments.back() != u"..") {
        segments.pop_back();
      } else {
        segments.push_back(segment);
      }
    } else if (segment != u"." && !(segment.empty() && !segments.empty() && slash < path.size())) {
      // An empty first segment is the root; a later one is a doubled slash.
      segments.push_back(segment);
    }
    start = slash + 1;
  }
  std::u16string result;
  for (std::size_t i = 0; i < segments.size(); ++i) {
    if (i != 0) result.push_back(u'/');
    result.append(segments[i]);
  }
  return result;
}

Result<std::string> NativePath(std::u16string_view path) {
  ConversionReport report;
  Result<std::string> native = WideToNarrow(kUtf8CodePage, path, &report);
  if (!native) return native.error();
  if (report.replaced != 0) return Error::kInvalidArgument;
  return native;
}

}  // namespace platform
