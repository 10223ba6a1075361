// Device data sets of a connection: the data-set bits and the fetch routine
// of the connection itself.
//
// Interim: the background operations (queue, worker thread, waiting rules)
// and the fetch routines of bits 2 to 32 are not here yet. Until they are,
// WaitForData connects synchronously on the caller's thread, RequestData does
// nothing and ExportSettings supplies no settings.
#ifndef BIDI_CONNECTION_DATA_SETS_H
#define BIDI_CONNECTION_DATA_SETS_H

#include <cstdint>

#include "connection/device_host.h"

class CBiDiConnection;

/// Data-set bits of a mask.
inline constexpr std::uint32_t kDataSetConnection = 1;
inline constexpr std::uint32_t kDataSetFeatures = 2;
inline constexpr std::uint32_t kDataSetEMailNotify = 4;
inline constexpr std::uint32_t kDataSetDefaults = 8;
inline constexpr std::uint32_t kDataSetVPAttributes1 = 16;
inline constexpr std::uint32_t kDataSetVPAttributes2 = 32;

/// Connects \p connection unless connected, then marks bit 1 fetched. 0 when
/// the connect fails.
int FetchConnect(DeviceHost& host, CBiDiConnection& connection);

#endif  // BIDI_CONNECTION_DATA_SETS_H
