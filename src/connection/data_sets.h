// Device data sets of a connection: the data-set bits of a mask, the fixed
// table of fetch routines the worker visits in order, and the fetch routine
// of the connection itself.
//
// Every fetch routine takes the host and the connection, runs on the
// connection's worker thread (FetchConnect also on a PPD request) and
// returns 1 on success. A routine that fails leaves its bit out of the
// fetched mask, so a later request tries again.
#ifndef BIDI_CONNECTION_DATA_SETS_H
#define BIDI_CONNECTION_DATA_SETS_H

#include <cstdint>
#include <optional>
#include <span>

#include "connection/device_host.h"
#include "vxdevice/vxdevice.h"

class CBiDiConnection;

/// Data-set bits of a mask.
inline constexpr std::uint32_t kDataSetConnection = 1;
inline constexpr std::uint32_t kDataSetFeatures = 2;
inline constexpr std::uint32_t kDataSetEMailNotify = 4;
inline constexpr std::uint32_t kDataSetDefaults = 8;
inline constexpr std::uint32_t kDataSetVPAttributes1 = 16;
inline constexpr std::uint32_t kDataSetVPAttributes2 = 32;

using FetchRoutine = int (*)(DeviceHost& host, CBiDiConnection& connection);

/// One row of the data-set table.
struct DataSetRow {
  std::uint32_t bit;
  FetchRoutine fetch;
};

/// The six rows in the order a worker pass visits them (bits 1 to 32). Both
/// VP bits name the same routine, which fetches and marks both lists.
std::span<const DataSetRow> DataSetTable();

/// Connects \p connection unless it is connected, then marks bit 1 fetched.
/// 0 when the connect fails (a failed connect is never retried). Every other
/// fetch routine starts with it.
int FetchConnect(DeviceHost& host, CBiDiConnection& connection);

/// The three things every library call of a fetch routine takes.
struct DeviceCall {
  const VXEntryPoints* entries;
  std::intptr_t* context;
  VXDeviceBlock* device;
};

/// The start of every fetch routine but FetchConnect: FetchConnect, then the
/// library's entry points. nullopt when the connect fails or the library is
/// not initialised.
std::optional<DeviceCall> BeginFetch(DeviceHost& host, CBiDiConnection& connection);

#endif  // BIDI_CONNECTION_DATA_SETS_H
