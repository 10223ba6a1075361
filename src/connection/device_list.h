// Applying a device list to the option model: each record's key names a PPD
// key ("Media Type" -> "*MediaType"), the configuration's setting for that
// key is cloned and given the record's value as text, and the settings that
// accept their value are kept in a cache for the fetch routine to mark.
#ifndef BIDI_CONNECTION_DEVICE_LIST_H
#define BIDI_CONNECTION_DEVICE_LIST_H

#include <cstdint>
#include <span>
#include <string_view>

#include "config/cfg_settings_manager.h"
#include "store/soup_slot_id.h"

class CBaseSoup;
class KVCache;
class VXObList;

/// The property numbers of "*LDAP_server", "*LDAP_port" and "*LDAP_enable",
/// whose settings a defaults fetch always adds.
inline constexpr std::int32_t kDirectoryServiceProperties[] = {5081, 5082, 5083};

/// The key slot of the PPD keyword a device key names: "*" and the key with
/// every space removed, interned into \p soup (added when absent). -1 for an
/// empty key, a null soup or a full soup.
SoupSlotID LookupDeviceKey(CBaseSoup* soup, std::u16string_view device_key);

/// Applies \p list (records treated as VXKeyVal) into \p output under
/// \p configuration, after adding, with the configuration's value, the
/// setting of each property of \p properties it holds.
/// Records whose key is not a key of the configuration, whose value the
/// key's setting rejects, or whose texts are not terminated within their
/// fields leave nothing; a later record for a key replaces an earlier one.
/// Holds the configuration (and so its lock) throughout.
/// \return 1 when the configuration, its soup and settings, \p output and
///   \p list all exist, else 0 (nothing added)
int ApplyDeviceList(const CfgSettingsManager::Pin& configuration, KVCache* output,
                    const VXObList* list, std::span<const std::int32_t> properties = {});

#endif  // BIDI_CONNECTION_DEVICE_LIST_H
