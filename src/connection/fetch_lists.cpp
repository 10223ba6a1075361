// Features, defaults and VP attribute lists.
#include "connection/fetch_lists.h"

#include <utility>

#include "connection/bidi_connection.h"
#include "connection/data_sets.h"
#include "connection/device_list.h"

// Hands lists the library filled back to its Free entry point on every way
// out, so that a failure while applying them leaks none of its records.
template <class Free>
class FreeOnExit {
 public:
  explicit FreeOnExit(Free free) : free_(std::move(free)) {}
  ~FreeOnExit() { free_(); }
  FreeOnExit(const FreeOnExit&) = delete;
  FreeOnExit& operator=(const FreeOnExit&) = delete;

 private:
  Free free_;
};

// Gets one list with \p get, applies it into \p cache and frees it with
// \p free. False when the Get fails.
template <class Get, class Free>
static bool ApplyOneList(CBiDiConnection& connection, const DeviceCall& call, Get get, Free free,
                         KVCache& cache, std::span<const std::int32_t> properties = {}) {
  VXObList list(kVXListBlockSize);
  if (get(call.context, call.device, &list, 0) < 0) return false;
  FreeOnExit release([&] { (void)free(call.context, call.device, &list); });
  (void)ApplyDeviceList(connection, &cache, &list, properties);
  return true;
}

int FetchFeatures(DeviceHost& host, CBiDiConnection& connection) {
  auto call = BeginFetch(host, connection);
  if (!call) return 0;
  KVCache cache;
  const VXEntryPoints& entries = *call->entries;
  if (!ApplyOneList(connection, *call, entries.GetFeaturesList, entries.FreeFeaturesList, cache) ||
      !ApplyOneList(connection, *call, entries.GetInstallablesList, entries.FreeInstallablesList, cache))
    return 0;
  connection.Data().MarkFetched(&cache, kDataSetFeatures);
  return 1;
}

int FetchDefaults(DeviceHost& host, CBiDiConnection& connection) {
  auto call = BeginFetch(host, connection);
  if (!call) return 0;
  KVCache cache;
  const VXEntryPoints& entries = *call->entries;
  if (!ApplyOneList(connection, *call, entries.GetMultipleDefaults, entries.FreeMultipleDefaults,
                    cache, kDirectoryServiceProperties))
    return 0;
  connection.Data().MarkFetched(&cache, kDataSetDefaults);
  return 1;
}

int FetchVPAttributes(DeviceHost& host, CBiDiConnection& connection) {
  auto call = BeginFetch(host, connection);
  if (!call) return 0;
  VXObList first(kVXListBlockSize);
  VXObList second(kVXListBlockSize);
  if (call->entries->GetVPAttributes(call->context, call->device, connection.VPSelector(), &first,
                                     &second) < 0)
    return 0;
  FreeOnExit release(
      [&] { (void)call->entries->FreeVPAttributes(call->context, call->device, &first, &second); });
  KVCache first_cache;
  KVCache second_cache;
  (void)ApplyDeviceList(connection, &first_cache, &first);
  (void)ApplyDeviceList(connection, &second_cache, &second);
  connection.Data().MarkFetched(&first_cache, kDataSetVPAttributes1);
  connection.Data().MarkFetched(&second_cache, kDataSetVPAttributes2);
  return 1;
}
