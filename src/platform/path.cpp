#include "platform/path.h"

#include "platform/code_page.h"

namespace platform {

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
  if (!parts.directory.empty() && parts.directory.back() != Char('/')) path += Char('/');
  path += parts.file_name;
  if (!parts.extension.empty() && parts.extension.front() != Char('.')) path += Char('.');
  path += parts.extension;
  return path;
}

template PathParts<char> SplitPath(std::string_view);
template PathParts<char16_t> SplitPath(std::u16string_view);
template std::string JoinPath(const PathParts<char>&);
template std::u16string JoinPath(const PathParts<char16_t>&);

Result<std::string> NativePath(std::u16string_view path) {
  ConversionReport report;
  Result<std::string> native = WideToNarrow(kUtf8CodePage, path, &report);
  if (!native) return native.error();
  if (report.replaced != 0) return Error::kInvalidArgument;
  return native;
}

}  // namespace platform
