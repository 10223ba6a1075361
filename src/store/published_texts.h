// PublishedTexts: a soup's slot-to-text table as readers see it without
// the soup's lock. One writer at a time (holding the soup's lock) appends
// into chunks that never move, then publishes the new count; a reader that
// sees a slot below the count sees its text, and texts never change once
// published. Settings texts of a shared configuration are read this way by
// many threads at once.
#ifndef BIDI_STORE_PUBLISHED_TEXTS_H
#define BIDI_STORE_PUBLISHED_TEXTS_H

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

class PublishedTexts {
 public:
  PublishedTexts() = default;
  PublishedTexts(const PublishedTexts&) = delete;
  PublishedTexts& operator=(const PublishedTexts&) = delete;

  /// The text of \p slot, or null for a negative or unpublished slot. Never
  /// locks; safe beside a writer's Append.
  const char16_t* Get(std::int32_t slot) const;
  /// Number of published slots.
  std::uint32_t Count() const { return count_.load(std::memory_order_acquire); }
  /// Publishes \p text as slot Count(). Writer only; \p text stays valid
  /// until Reset or destruction. False, nothing published, when no room can
  /// be had.
  bool Append(const char16_t* text);
  /// Forgets every slot, keeping the chunks for the next texts. Writer
  /// only; texts read before it must not be used after.
  void Reset() { count_.store(0, std::memory_order_release); }

 private:
  // Chunk k holds kFirstChunk << k slots: few chunks cover every slot an
  // int32 can name, and small soups stay small.
  static constexpr std::size_t kFirstChunk = 16;
  static constexpr std::size_t kChunks = 28;

  std::array<std::unique_ptr<const char16_t*[]>, kChunks> chunks_;
  std::atomic<std::uint32_t> count_{0};
};

#endif  // BIDI_STORE_PUBLISHED_TEXTS_H
