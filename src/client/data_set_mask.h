// Data-set masks: the bits a client asks for with BiDiRequest and
// BiDiGetData, and masks written with their names ("features,email").
#ifndef BIDI_CLIENT_DATA_SET_MASK_H
#define BIDI_CLIENT_DATA_SET_MASK_H

#include <cstdint>
#include <optional>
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

}  // namespace bidi_client

#endif  // BIDI_CLIENT_DATA_SET_MASK_H
