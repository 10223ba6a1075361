// Applying a device list to the option model: each record's key names a PPD
// key ("Media Type" -> "*MediaType"), the configuration's setting for that
// key is cloned and given the record's value as text, and the settings that
// accept their value are kept in a cache for the fetch routine to mark.
#ifndef BIDI_CONNECTION_DEVICE_LIST_H
#define BIDI_CONNECTION_DEVICE_LIST_H

#include <cstdint>
#include <span>
#include <string_view>

#include "store/soup_slot_id.h"

class CBaseSoup;
class CBiDiConnection;
class KVCache;
class VXObList;

/// The property numbers of "*LDAP_server", "*LDAP_port" and "*LDAP_enable",
/// whose settings a defaults fetch always adds.
inline constexpr std::int32_t kDirectoryServiceProperties[] = {5081, 5082, 5083};

/// The key slot of the PPD keyword a device key names: "*" and the key with
/// every space removed, interned into \p soup (added when absent). -1 for an
/// empty key, a null soup or a full soup.
SoupSlotID LookupDeviceKey(CBaseSoup* soup, std::u16string_view device_key);

/// Adds to \p output, with the configuration's value, the setting of each
/// property of \p properties that \p settings holds (properties' keywords are
/// interned as needed). Nothing when \p output, \p settings or \p soup is
/// null. Takes the connection lock.
void AddSettingsByProperty(CBiDiConnection& connection, KVCache* output, KVCache* settings,
                           CBaseSoup* soup, std::span<const std::int32_t> properties);

/// Applies \p list (records treated as VXKeyVal) into \p output under the
/// connection's configuration, after adding the settings of \p properties.
/// Records whose key is not a key of the configuration, whose value the
/// key's setting rejects, or whose texts are not terminated within their
/// fields leave nothing; a later record for a key replaces an earlier one.
/// Takes the configuration, then the connection lock.
/// \return 1 when the configuration, its soup and settings, \p output and
///   \p list all exist, else 0 (nothing added)
int ApplyDeviceList(CBiDiConnection& connection, KVCache* output, const VXObList* list,
                    std::span<const std::int32_t> properties = {});

#endif  // BIDI_CONNECTION_DEVICE_LIST_H
