// The entry points an OEM plug-in (a shared object) exports. A plug-in is
// built against this header alone; every entry point is `extern "C"`.
//
// "OEMGetPrinterBitmapInfo"  required: a plug-in without it is ignored. Its
//                            signature is the plug-in's own; only its
//                            presence is checked.
// "GetBufferEx", "GetBuffer" optional; never called.
// "GetEncryptionData"        optional: the table of named values, below.
#pragma once

#include <cstdint>

inline constexpr char kOEMGetPrinterBitmapInfoName[] = "OEMGetPrinterBitmapInfo";
inline constexpr char kGetEncryptionDataName[] = "GetEncryptionData";

/// Characters of a name buffer, the terminator included.
inline constexpr std::uint32_t kOEMNameCapacity = 129;

extern "C" {
/// Reports or fills a table of named values given as hexadecimal text.
/// \param [out] names  null to ask for the sizes; else `*count` buffers of
///   `kOEMNameCapacity` UTF-16 units each, to receive NUL-terminated names.
/// \param [out] values null to ask for the sizes; else `*count` buffers of
///   `*value_length + 1` units each, to receive NUL-terminated values.
/// \param [in,out] count number of entries: set when asked, else the number
///   of buffers on entry and of entries filled on return.
/// \param [in,out] value_length the longest value in units, as `count`.
/// \return non-zero on success.
using GetEncryptionDataFn = std::int32_t(char16_t** names, char16_t** values, std::uint32_t* count,
                                         std::uint32_t* value_length);
}
