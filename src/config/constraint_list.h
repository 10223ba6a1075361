// The serialised form of a constraint relation (a constraint list) and the
// constraint block that frames one list, as a configuration stores them in
// block slots 11 and 12.
//
// List: 11 (2), entry count (4), then per group of edges sharing a
// constraining pair, in order: target count n (2), constraining key slot (4),
// constraining option slot (4), n x (key slot (4), option slot (4)).
// Little-endian, no padding.
#ifndef BIDI_CONFIG_CONSTRAINT_LIST_H
#define BIDI_CONFIG_CONSTRAINT_LIST_H

#include <cstdint>
#include <span>

#include "config/constraint_edges.h"

inline constexpr uint32_t kConstraintListHeaderSize = 6;
inline constexpr uint16_t kConstraintListTag = 11;
inline constexpr uint32_t kConstraintEntryHeadSize = 10;
inline constexpr uint32_t kConstraintTargetSize = 8;
/// The frame before the list: an entry-block header with one record.
inline constexpr uint32_t kConstraintFrameSize = 46;
inline constexpr uint32_t kConstraintTableOffset = 42;

/// Serialises \p edges.
/// \param [in] edges grouped (constraint_edges.h), one entry per group
/// \param [out] buffer null to ask for the length. When it holds the 6-byte
///   header, the header is written (entry count 0 first), then each entry
///   that fits whole, counted in the header; an entry that does not fit, and
///   every later one, is left out.
/// \param [in] size bytes at \p buffer
/// \return the full length of the list, whether or not all was written;
///   target counts are taken modulo 65536 and entries whose count is then 0
///   are neither written nor counted. Saturates at UINT32_MAX.
uint32_t WriteConstraintList(std::span<const ConstraintEdge> edges, uint8_t* buffer, uint32_t size);

/// Writes the constraint block of \p edges (grouped) into \p block: the 46-byte
/// frame, then the list.
/// \param [out] block null to ask for the size
/// \return the block's size, 46 plus the list's length; with a block of
///   fewer than 46 bytes, nothing is written and the size needed is returned
uint32_t WriteConstraintListBlock(std::span<const ConstraintEdge> edges, uint8_t* block, uint32_t size);

#endif  // BIDI_CONFIG_CONSTRAINT_LIST_H
