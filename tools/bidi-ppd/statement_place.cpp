#include "statement_place.h"

#include <array>
#include <fstream>

#include "model_printer.h"
#include "ppd/ppd_settings.h"

long LineAtOffset(const std::filesystem::path& file, uint32_t offset) {
  std::ifstream in(file, std::ios::binary);
  std::array<char, 65536> chunk;
  long line = 1;
  char pending = 0;  // a line end whose partner may start the next chunk
  for (uint32_t left = offset; left > 0;) {
    in.read(chunk.data(), std::min<std::streamsize>(left, chunk.size()));
    const auto count = static_cast<size_t>(in.gcount());
    if (count == 0) return 0;
    left -= static_cast<uint32_t>(count);
    for (size_t at = 0; at < count; ++at) {
      const char c = chunk[at];
      if (c != '\r' && c != '\n') {
        pending = 0;
      } else if (pending != 0 && c != pending) {
        pending = 0;  // the second half of CR LF or LF CR
      } else {
        ++line;
        pending = c;
      }
    }
  }
  return line;
}

std::optional<long> FindMalformedStatement(const std::u16string& path) {
  PPDParser::CPPDSettings document(nullptr);
  if (document.Parse(path.c_str(), nullptr) || document.GetErrorOffset() < 0) return std::nullopt;
  const long line = LineAtOffset(Utf8(path.c_str()), static_cast<uint32_t>(document.GetErrorOffset()));
  if (line == 0) return std::nullopt;
  return line;
}
