// The soup blob: the byte form in which a soup is stored (in the cache file
// among others). Little-endian unsigned 32-bit fields, no padding:
//
//   offset       size       field
//   0            4          header length, 48 when written
//   4            4          offset table length in bytes (4 x count)
//   8            4          total length: offset just past the last string
//   12           4          count: number of slots
//   16           32         zero
//   48           4 x count  per slot, offset of its string; 0 = not stored
//   48 + 4 x count ...      the strings in slot order, UTF-8, each with NUL
//
// These functions are the soup's byte-level half; CBaseSoup holds the lock.
#ifndef BIDI_STORE_SOUP_BLOB_H
#define BIDI_STORE_SOUP_BLOB_H

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace detail {

/// Length of the header as written; a reader takes the field as the offset
/// of the offset table and rejects values above it.
inline constexpr uint32_t kSoupHeaderLength = 48;

/// Stored soup texts, slot n at index n, none holding a NUL.
using SoupTexts = std::span<const std::u16string_view>;

/// Bytes the whole blob of \p texts needs, saturated at UINT32_MAX.
uint32_t SoupBlobSize(SoupTexts texts);

/// Writes the blob of \p texts into \p buffer of \p size bytes. When \p size
/// is below header plus offset table, writes nothing and returns that
/// minimum. Otherwise writes every string that still fits (in slot order; a
/// string that does not fit gets table entry 0 and a later, shorter one may
/// still fit) and returns the bytes used.
uint32_t WriteSoupBlob(SoupTexts texts, uint8_t* buffer, uint32_t size);

/// Texts read from a blob, packed in one buffer (one allocation for them
/// all): text n begins at chars[starts[n]] and ends at the next NUL.
struct PackedTexts {
  std::u16string chars;
  std::vector<size_t> starts;
};

/// Decodes an untrusted blob into \p texts (cleared first), slot for slot; a
/// table entry of 0 or >= \p size reads as the empty text. Returns false,
/// with \p texts unspecified, when the blob is rejected: null buffer, size
/// below 48, header length above 48, total length above size, an offset
/// table that does not fit in size, a string without its NUL before size, or
/// a string that is not valid UTF-8. Never reads at or past \p size.
bool ReadSoupBlob(const uint8_t* buffer, uint32_t size, PackedTexts* texts);

}  // namespace detail

#endif  // BIDI_STORE_SOUP_BLOB_H
