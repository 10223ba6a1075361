// Device data sets of a connection: the data-set bits of a mask, what a
// fetch routine works with, and the fixed table of fetch routines the worker
// visits in order.
//
// The connection connects (and marks bit 1) before it runs a routine, so a
// routine only calls the library and records what it reported. Routines run
// on the connection's worker thread and return 1 on success; a routine that
// fails leaves its bit out of the fetched mask, so a later request tries
// again.
#ifndef BIDI_CONNECTION_DATA_SETS_H
#define BIDI_CONNECTION_DATA_SETS_H

#include <cstdint>
#include <span>

#include "config/cfg_settings_manager.h"
#include "vxdevice/vxdevice.h"

class DeviceData;

/// Data-set bits of a mask.
inline constexpr std::uint32_t kDataSetConnection = 1;
inline constexpr std::uint32_t kDataSetFeatures = 2;
inline constexpr std::uint32_t kDataSetEMailNotify = 4;
inline constexpr std::uint32_t kDataSetDefaults = 8;
inline constexpr std::uint32_t kDataSetVPAttributes1 = 16;
inline constexpr std::uint32_t kDataSetVPAttributes2 = 32;

/// The three things every library call of a fetch routine takes.
struct DeviceCall {
  const VXEntryPoints* entries;
  std::intptr_t* context;
  VXDeviceBlock* device;
};

/// What a fetch routine reads and fills: the library call of a connected
/// device, the configuration the device's keys are applied to, the device
/// data its results are marked in, and the connection's VP selector.
struct FetchScope {
  DeviceCall call;
  const CfgSettingsManager::Pin& configuration;
  DeviceData& data;
  const char16_t* vp_selector;
};

using FetchRoutine = int (*)(const FetchScope& scope);

/// One row of the data-set table.
struct DataSetRow {
  std::uint32_t bit;
  FetchRoutine fetch;  // null for bit 1: connecting is all it fetches
};

/// The six rows in the order a worker pass visits them (bits 1 to 32). Both
/// VP bits name the same routine, which fetches and marks both lists.
std::span<const DataSetRow> DataSetTable();

#endif  // BIDI_CONNECTION_DATA_SETS_H
