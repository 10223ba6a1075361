// Data-set masks: the bits a client asks for with BiDiRequest and
// BiDiGetData, and their names for people ("features,email").
#ifndef BIDI_CLIENT_DATA_SET_MASK_H
#define BIDI_CLIENT_DATA_SET_MASK_H

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace bidi_client {

inline constexpr std::uint32_t kDataSetConnection = 1;  ///< connection; no settings
inline constexpr std::uint32_t kDataSetFeatures = 2;    ///< features and installables
inline constexpr std::uint32_t kDataSetEMail = 4;       ///< e-mail notification readiness
inline constexpr std::uint32_t kDataSetDefaults = 8;    ///< device defaults
inline constexpr std::uint32_t kDataSetVP1 = 16;        ///< first VP attribute list
inline constexpr std::uint32_t kDataSetVP2 = 32;        ///< second VP attribute list

/// Reads a mask written as comma-separated items, each a data-set name
/// (connection, features, email, defaults, vp1, vp2; case-insensitive) or a
/// number (decimal, or hexadecimal after 0x) of 32 bits; the items are ORed.
/// nullopt for an empty text or item, an unknown name or a number out of
/// range.
std::optional<std::uint32_t> ParseDataSetMask(std::string_view text);

/// The names of the bits of \p mask joined by commas; bits without a name
/// are added as one hexadecimal number; "0" for no bits.
std::string DataSetMaskText(std::uint32_t mask);

}  // namespace bidi_client

#endif  // BIDI_CLIENT_DATA_SET_MASK_H
