// Chunked, append-only slot table with a published count.
#include "store/published_texts.h"

#include <bit>
#include <limits>
#include <new>

// The chunk of \p slot and its place there.
struct ChunkPlace {
  std::size_t chunk;
  std::size_t offset;
};

static ChunkPlace PlaceOf(std::uint32_t slot, std::size_t first_chunk) {
  const std::size_t chunk = std::bit_width(slot / first_chunk + 1) - 1;
  return {chunk, slot - first_chunk * ((std::size_t{1} << chunk) - 1)};
}

const char16_t* PublishedTexts::Get(std::int32_t slot) const {
  if (slot < 0 || static_cast<std::uint32_t>(slot) >= Count()) return nullptr;
  const ChunkPlace place = PlaceOf(static_cast<std::uint32_t>(slot), kFirstChunk);
  return chunks_[place.chunk][place.offset];
}

bool PublishedTexts::Append(const char16_t* text) {
  const std::uint32_t slot = count_.load(std::memory_order_relaxed);
  if (slot >= static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max())) return false;
  const ChunkPlace place = PlaceOf(slot, kFirstChunk);
  std::unique_ptr<const char16_t*[]>& chunk = chunks_[place.chunk];
  if (chunk == nullptr) {
    chunk.reset(new (std::nothrow) const char16_t*[kFirstChunk << place.chunk]);
    if (chunk == nullptr) return false;
  }
  chunk[place.offset] = text;
  // Release: a reader that sees the new count sees the chunk and the text.
  count_.store(slot + 1, std::memory_order_release);
  return true;
}
