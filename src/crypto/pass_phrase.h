// The pass phrase of the password cipher. Every component that exchanges
// enciphered user names and passwords must use the same one, so it is a
// process-wide setting (`BIDI_PASSPHRASE`) with a shared default.
#pragma once

#include <optional>
#include <string>

/// Name of the environment setting that holds the pass phrase.
inline constexpr char kPassPhraseSetting[] = "BIDI_PASSPHRASE";

/// Length of a pass phrase: a GUID without braces, 8-4-4-4-12 hex digits.
inline constexpr std::size_t kPassPhraseLength = 36;

/// Checks a setting's value and widens it.
/// \param [in] setting the raw value, or null when the setting is not set.
/// \return the default pass phrase for null; the value as UTF-16 when it has
///   the GUID form (hex digits of either case, dashes after the 8th, 12th,
///   16th and 20th digit); nullopt for any other value, the empty one included,
///   so a broken setting never falls back to the default silently.
std::optional<std::u16string> ParsePassPhrase(const char* setting);

/// The configured pass phrase, read from the environment on first use only
/// (later changes of the environment are not seen). Null when the setting is
/// empty or malformed: the cipher then has no key. Thread-safe; the text lives
/// until the process ends and must never be logged.
const char16_t* ConfiguredPassPhrase();
