// Storage for one document's texts.
#include "ppd/text_arena.h"

#include <algorithm>

namespace PPDParser {

// A typical PPD keeps a few hundred kilobytes of text; the arena's pieces
// grow from here.
static constexpr std::size_t kFirstPieceBytes = std::size_t{64} << 10;

TextArena::TextArena() : resource_(kFirstPieceBytes) {}

void TextArena::Keep(std::span<std::u16string_view* const> fields) {
  std::size_t total = 0;
  for (const std::u16string_view* field : fields) total += field->size();
  if (total == 0) return;
  auto* out = static_cast<char16_t*>(resource_.allocate(total * sizeof(char16_t), alignof(char16_t)));
  for (std::u16string_view* field : fields) {
    if (field->empty()) continue;
    char16_t* copy = std::copy(field->begin(), field->end(), out);
    *field = std::u16string_view(out, field->size());
    out = copy;
  }
}

std::u16string_view TextArena::Keep(std::u16string_view text) {
  std::u16string_view* field = &text;
  Keep(std::span(&field, 1));
  return text;
}

}  // namespace PPDParser
