// The data-set table and the connection's own fetch routine.
#include "connection/data_sets.h"

#include "connection/bidi_connection.h"
#include "connection/email_notify.h"
#include "connection/fetch_lists.h"

static constexpr DataSetRow kDataSetTable[] = {
    {kDataSetConnection, FetchConnect},
    {kDataSetFeatures, FetchFeatures},
    {kDataSetEMailNotify, FetchEMailNotify},
    {kDataSetDefaults, FetchDefaults},
    {kDataSetVPAttributes1, FetchVPAttributes},
    {kDataSetVPAttributes2, FetchVPAttributes},
};

std::span<const DataSetRow> DataSetTable() { return kDataSetTable; }

int FetchConnect(DeviceHost& host, CBiDiConnection& connection) {
  if (!connection.ConnectOnce(host)) return 0;
  connection.Data().MarkFetched(nullptr, kDataSetConnection);
  return 1;
}

std::optional<DeviceCall> BeginFetch(DeviceHost& host, CBiDiConnection& connection) {
  if (!FetchConnect(host, connection)) return std::nullopt;
  const VXEntryPoints* entries = host.InitialisedEntries();
  if (entries == nullptr) return std::nullopt;
  return DeviceCall{entries, host.LibraryContext(), connection.DeviceBlock()};
}
