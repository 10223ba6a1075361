// Storage for the texts of one document. Statements and entries hold views of
// their texts; the arena keeps those texts until the document goes, so that
// reading a statement costs one pointer bump instead of a string per field.
#ifndef BIDI_PPD_TEXT_ARENA_H
#define BIDI_PPD_TEXT_ARENA_H

#include <memory_resource>
#include <span>
#include <string>
#include <string_view>

namespace PPDParser {

/// Owned by one document and used by one thread. Nothing is freed before the
/// arena is destroyed.
class TextArena {
 public:
  TextArena();
  TextArena(const TextArena&) = delete;
  TextArena& operator=(const TextArena&) = delete;

  /// Copies the texts that `fields` view into one new piece of the arena and
  /// points each view at its copy. Empty views are left as they are.
  void Keep(std::span<std::u16string_view* const> fields);
  /// A copy of `text` in the arena.
  std::u16string_view Keep(std::u16string_view text);

  /// A reusable buffer for a text gathered in pieces before it is kept; its
  /// content is the caller's until the next caller clears it.
  std::u16string& Scratch() { return scratch_; }
  /// The arena's memory, for containers whose nodes live as long as the texts.
  std::pmr::memory_resource* Resource() { return &resource_; }

 private:
  std::pmr::monotonic_buffer_resource resource_;
  std::u16string scratch_;
};

}  // namespace PPDParser

#endif  // BIDI_PPD_TEXT_ARENA_H
