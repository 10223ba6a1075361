// The 218-byte header of a configuration's cache file (the ".PBJ" file next
// to a PPD): a directory of the thirteen block slots, the modification time
// of the PPD the blocks were built from, and the PPD's code page, locale and
// language slot. Building it and checking one read back from disk.
#ifndef BIDI_CONFIG_CACHE_HEADER_H
#define BIDI_CONFIG_CACHE_HEADER_H

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "platform/code_page.h"
#include "store/soup_slot_id.h"

/// Number of block slots of a configuration.
inline constexpr uint32_t kBlockSlotCount = 13;
/// Header layout; every field little-endian, no padding.
inline constexpr uint32_t kCacheHeaderSize = 218;
inline constexpr uint32_t kCacheDirectoryOffset = 42;
inline constexpr uint32_t kCacheDirectoryEntrySize = 12;
inline constexpr uint32_t kCacheTotalLengthAt = 6;
inline constexpr uint32_t kCacheEntryCountAt = 10;
inline constexpr uint32_t kCacheTimeAt = 198;
inline constexpr uint32_t kCacheCodePageAt = 206;
inline constexpr uint32_t kCacheLocaleAt = 210;
inline constexpr uint32_t kCacheLanguageSlotAt = 214;
/// Longest cache file accepted or written; a directory announcing more is
/// taken as corrupt rather than allocated.
inline constexpr uint32_t kMaxCacheFileLength = 256u << 20;

/// Where one present slot lies in the file.
struct CacheSlotPlace {
  uint32_t offset = 0;
  uint32_t size = 0;  ///< 0: the slot is absent
};

/// What the header records besides the directory.
struct CacheIdentity {
  int64_t modification_time = 0;  ///< of the PPD, seconds since 1970; 0 unknown
  uint32_t code_page = platform::kThreadAnsiCodePage;
  uint32_t locale_id = 0;
  SoupSlotID language_slot = -1;
};

/// A header that checks out: either built here or parsed and checked.
class CacheHeader {
 public:
  /// The header for slots of \p sizes (0 = absent), placed in slot order
  /// from offset 218 without gaps. Null when no slot is present or the file
  /// would exceed kMaxCacheFileLength.
  static std::optional<CacheHeader> Build(std::span<const uint32_t, kBlockSlotCount> sizes,
                                          const CacheIdentity& identity);
  /// Checks \p bytes as a header: leading 0, directory offset 42, 13
  /// entries, each entry all zero or naming its own slot, present slots in
  /// slot order from 218 without gaps or overlap, a total length that is
  /// their end and at most kMaxCacheFileLength. Null when any of it fails.
  static std::optional<CacheHeader> Parse(std::span<const uint8_t> bytes);

  /// Where slot \p slot lies; size 0 for an absent slot or \p slot > 12.
  CacheSlotPlace GetPlace(uint32_t slot) const;
  /// The total length field: 218 plus the sizes of the present slots.
  uint32_t GetTotalLength() const;
  CacheIdentity GetIdentity() const;
  /// The 218 bytes as written to the file.
  const std::array<uint8_t, kCacheHeaderSize>& Bytes() const { return bytes_; }

  bool operator==(const CacheHeader& other) const { return bytes_ == other.bytes_; }

 private:
  CacheHeader() = default;

  std::array<uint8_t, kCacheHeaderSize> bytes_{};
};

#endif  // BIDI_CONFIG_CACHE_HEADER_H
