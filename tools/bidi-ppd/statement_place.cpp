// Finding the line of the statement that stops a PPD from parsing.
#include "statement_place.h"

#include <array>
#include <fstream>

#include "model_printer.h"
#include "ppd/ppd_settings.h"

namespace {
// Counts line ends across chunks.
class LineCounter {
 public:
  void Feed(std::string_view chunk) {
    for (const char c : chunk) {
      if (c != '\r' && c != '\n') {
        pending_ = 0;
      } else if (pending_ != 0 && c != pending_) {
        pending_ = 0;  // the second half of CR LF or LF CR
      } else {
        ++line_;
        pending_ = c;
      }
    }
  }
  long line() const { return line_; }

 private:
  long line_ = 1;
  char pending_ = 0;  // a line end whose partner may start the next chunk
};
}  // namespace

long LineAtOffset(const std::filesystem::path& file, uint32_t offset) {
  std::ifstream in(file, std::ios::binary);
  std::array<char, 65536> chunk;
  LineCounter counter;
  for (uint32_t left = offset; left > 0;) {
    in.read(chunk.data(), std::min<std::streamsize>(left, chunk.size()));
    const auto count = static_cast<size_t>(in.gcount());
    if (count == 0) return 0;
    left -= static_cast<uint32_t>(count);
    counter.Feed({chunk.data(), count});
  }
  return counter.line();
}

long LineAtOffset(std::string_view bytes, uint32_t offset) {
  if (offset > bytes.size()) return 0;
  LineCounter counter;
  counter.Feed(bytes.substr(0, offset));
  return counter.line();
}

// The byte offset of the malformed statement of \p path; nullopt when none.
static std::optional<uint32_t> MalformedOffset(const std::u16string& path,
                                               const PPDParser::CBaseFileIOPlugIn* plugin) {
  PPDParser::CPPDSettings document(plugin);
  if (document.Parse(path.c_str(), nullptr) || document.GetErrorOffset() < 0) return std::nullopt;
  return static_cast<uint32_t>(document.GetErrorOffset());
}

static std::optional<long> KnownLine(long line) { return line == 0 ? std::nullopt : std::optional<long>(line); }

std::optional<long> FindMalformedStatement(const std::u16string& path) {
  const std::optional<uint32_t> offset = MalformedOffset(path, nullptr);
  if (!offset) return std::nullopt;
  return KnownLine(LineAtOffset(std::filesystem::path(Utf8(path.c_str())), *offset));
}

std::optional<long> FindMalformedStatement(const std::u16string& path,
                                           const PPDParser::CBaseFileIOPlugIn& plugin,
                                           std::string_view bytes) {
  const std::optional<uint32_t> offset = MalformedOffset(path, &plugin);
  if (!offset) return std::nullopt;
  return KnownLine(LineAtOffset(bytes, *offset));
}
