// BlockStringSink: how the PPD block writers turn texts into the 16-bit
// string ids of a configuration's soup.
#ifndef BIDI_CONFIG_BLOCK_STRING_SINK_H
#define BIDI_CONFIG_BLOCK_STRING_SINK_H

#include <cstdint>
#include <string_view>

class CBaseSoup;

/// Most strings a configuration's soup may hold: blocks store slots in 16
/// signed bits.
inline constexpr uint32_t kMaxBlockSoupStrings = 32767;

/// The context passed to the block writers with InternBlockString.
struct BlockStringSink {
  CBaseSoup* soup = nullptr;
  /// Set once a text needed a slot that 16 bits cannot hold.
  bool overflow = false;
};

/// The id of \p text in the sink's soup, interning it: -1 for a null sink or
/// soup, an empty text, a failed intern, or a slot of kMaxBlockSoupStrings
/// or more (which also sets the sink's overflow flag, so the load that asked
/// fails rather than storing a cut slot), and every text after that
/// (interning nothing more). A PPDParser::StringCallback.
int16_t InternBlockString(void* sink, std::u16string_view text);

#endif  // BIDI_CONFIG_BLOCK_STRING_SINK_H
