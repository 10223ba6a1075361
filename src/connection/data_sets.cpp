// The data-set table.
#include "connection/data_sets.h"

#include "connection/email_notify.h"
#include "connection/fetch_lists.h"

// A request for mask 32 alone also marks bit 16, because FetchVPAttributes records both lists.
static constexpr DataSetRow kDataSetTable[] = {
    {kDataSetConnection, nullptr},
    {kDataSetFeatures, FetchFeatures},
    {kDataSetEMailNotify, FetchEMailNotify},
    {kDataSetDefaults, FetchDefaults},
    {kDataSetVPAttributes1, FetchVPAttributes},
    {kDataSetVPAttributes2, FetchVPAttributes},
};

// The span views a static array, so it never dangles.
std::span<const DataSetRow> DataSetTable() { return kDataSetTable; }
