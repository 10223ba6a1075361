// Discovery template parsing and expansion.
#include "sim_discovery.h"

namespace vxsim {

// Parses discovery text into a list of literal and placeholder pieces, then renders that list for
// each call. AddLine checks escapes and placeholders while it appends, with AddLiteral merging
// neighbouring bytes into one piece, so Expand has only to join the pieces in order.
static int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

void DiscoveryTemplate::AddLiteral(std::string_view bytes) {
  if (pieces_.empty() || pieces_.back().kind != Kind::Literal) {
    pieces_.push_back({Kind::Literal, {}});
  }
  pieces_.back().bytes.append(bytes);
}

bool DiscoveryTemplate::AddLine(std::string_view line) {
  static constexpr struct {
    std::string_view name;
    Kind kind;
  } kPlaceholders[] = {
      {"{first}", Kind::First}, {"{second}", Kind::Second}, {"{value}", Kind::Value}};
  // The newline goes in front of each line but the first, so the finished text does not end with
  // one of its own.
  if (!pieces_.empty()) AddLiteral("\n");
  std::size_t i = 0;
  while (i < line.size()) {
    const char c = line[i];
    if (c == '\\') {
      if (line.substr(i, 2) == "\\\\") {
        AddLiteral("\\");
        i += 2;
        continue;
      }
      if (line.size() - i < 4 || line[i + 1] != 'x') return false;
      const int high = HexDigit(line[i + 2]);
      const int low = HexDigit(line[i + 3]);
      if (high < 0 || low < 0) return false;
      // For \x41 this is 4 * 16 + 1 = 65, the letter A. The byte goes in as a literal, so \x7B
      // yields a brace that cannot open a placeholder.
      AddLiteral(std::string(1, static_cast<char>(high * 16 + low)));
      i += 4;
    } else if (c == '{') {
      const std::string_view rest = line.substr(i);
      bool known = false;
      for (const auto& placeholder : kPlaceholders) {
        if (rest.starts_with(placeholder.name)) {
          pieces_.push_back({placeholder.kind, {}});
          i += placeholder.name.size();
          known = true;
          break;
        }
      }
      if (!known) return false;
    } else {
      AddLiteral(line.substr(i, 1));
      ++i;
    }
  }
  return true;
}

std::string DiscoveryTemplate::Expand(std::string_view first, std::string_view second,
                                      std::int32_t value) const {
  // Inserted arguments are not scanned again: a first text of "{value}" appears as written.
  std::string out;
  for (const Piece& piece : pieces_) {
    switch (piece.kind) {
      case Kind::Literal:
        out += piece.bytes;
        break;
      case Kind::First:
        out += first;
        break;
      case Kind::Second:
        out += second;
        break;
      case Kind::Value:
        out += std::to_string(value);
        break;
    }
  }
  return out;
}

}  // namespace vxsim
