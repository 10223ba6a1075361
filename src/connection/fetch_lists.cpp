// Features, defaults and VP attribute lists.
#include "connection/fetch_lists.h"

#include <utility>

#include "connection/device_data.h"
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
static bool ApplyOneList(const FetchScope& scope, Get get, Free free, KVCache& cache,
                         std::span<const std::int32_t> properties = {}) {
  const DeviceCall& call = scope.call;
  VXObList list(kVXListBlockSize);
  if (get(call.context, call.device, &list, 0) < 0) return false;
  FreeOnExit release([&] { (void)free(call.context, call.device, &list); });
  (void)ApplyDeviceList(scope.configuration, &cache, &list, properties);
  return true;
}

int FetchFeatures(const FetchScope& scope) {
  KVCache cache;
  const VXEntryPoints& entries = *scope.call.entries;
  if (!ApplyOneList(scope, entries.GetFeaturesList, entries.FreeFeaturesList, cache) ||
      !ApplyOneList(scope, entries.GetInstallablesList, entries.FreeInstallablesList, cache))
    return 0;
  scope.data.MarkFetched(DataSetText::Read(scope.configuration, cache), kDataSetFeatures);
  return 1;
}

int FetchDefaults(const FetchScope& scope) {
  KVCache cache;
  const VXEntryPoints& entries = *scope.call.entries;
  if (!ApplyOneList(scope, entries.GetMultipleDefaults, entries.FreeMultipleDefaults, cache,
                    kDirectoryServiceProperties))
    return 0;
  scope.data.MarkFetched(DataSetText::Read(scope.configuration, cache), kDataSetDefaults);
  return 1;
}

int FetchVPAttributes(const FetchScope& scope) {
  const DeviceCall& call = scope.call;
  VXObList first(kVXListBlockSize);
  VXObList second(kVXListBlockSize);
  if (call.entries->GetVPAttributes(call.context, call.device, scope.vp_selector, &first, &second) < 0)
    return 0;
  FreeOnExit release(
      [&] { (void)call.entries->FreeVPAttributes(call.context, call.device, &first, &second); });
  KVCache first_cache;
  KVCache second_cache;
  (void)ApplyDeviceList(scope.configuration, &first_cache, &first);
  (void)ApplyDeviceList(scope.configuration, &second_cache, &second);
  scope.data.MarkFetched(DataSetText::Read(scope.configuration, first_cache), kDataSetVPAttributes1);
  scope.data.MarkFetched(DataSetText::Read(scope.configuration, second_cache), kDataSetVPAttributes2);
  return 1;
}
