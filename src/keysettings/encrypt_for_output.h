// EncryptForOutput: a text value as DES cipher text in hexadecimal, keyed by
// the "Evld_2" value of an OEM plug-in, for job code that must not carry the
// value in the clear.
#ifndef BIDI_KEYSETTINGS_ENCRYPT_FOR_OUTPUT_H
#define BIDI_KEYSETTINGS_ENCRYPT_FOR_OUTPUT_H

#include <cstdint>

class COEMInterface;

/// Name of the plug-in value that holds the DES key.
inline constexpr char16_t kOutputKeyName[] = u"Evld_2";

/// Pads the value's bytes to the next multiple of 8 (PKCS #5: 1 to 8 bytes
/// each holding the padding length), encrypts each block with DES under the
/// first 8 bytes of the plug-in's "Evld_2" value (ECB) and writes the n
/// cipher bytes as 2 x n upper-case hexadecimal digits and a NUL.
///
/// The caller holds the OEM manager's lock while it uses \p oem.
/// \param [in] value NUL-terminated; the wide form takes its bytes in the
///   thread's ANSI code page (UTF-8 when it holds U+FEFF)
/// \return with a null \p buffer: 2 x n + 1, an upper bound. Otherwise 2 x n
///   when written; 0 when \p capacity is not above 2 x n. 0 also for a null
///   \p oem or \p value, a failed conversion, and without a key of at
///   least 8 bytes.
uint32_t EncryptForOutput(const COEMInterface* oem, const char16_t* value, char16_t* buffer, uint32_t capacity);
/// The same on the value's bytes as given.
uint32_t EncryptForOutput(const COEMInterface* oem, const char* value, char* buffer, uint32_t capacity);

#endif  // BIDI_KEYSETTINGS_ENCRYPT_FOR_OUTPUT_H
