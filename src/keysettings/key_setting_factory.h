// CreateKeySetting: picks the class of key setting for one compiled entry
// record, first by the key (a few keys have classes of their own), then by
// the record's type.
#ifndef BIDI_KEYSETTINGS_KEY_SETTING_FACTORY_H
#define BIDI_KEYSETTINGS_KEY_SETTING_FACTORY_H

#include <memory>

#include "keysettings/key_base_setting.h"

class CBaseSoup;

/// Makes the setting of one family from a record; null when the record is
/// null or not of the type the family is made from. Every family's creator
/// has this form.
using KeySettingCreator = std::unique_ptr<CKeyBaseSetting> (*)(CBaseSoup* soup,
                                                               const PPDParser::EntryRecord* record);

/// A new setting for \p record, owned by the caller, or null.
///
/// The keys of the property factory table ("*CustomPrintSize", the four
/// colour keys, "*VXScale", "*VX_NUMCOPIES", "*VX_WatermarkStr" and the two
/// user-authentication keys) are resolved in \p soup in that order (each
/// resolution adds its text when missing) until one is the record's key;
/// that row's creator decides, and a record of the wrong type for it gives
/// null. Other keys get the class of the record's type: 0 option, 1 and 2
/// range, 3 note, 4 soup, 5 mixed media; type 6 and above give null, as does
/// a family whose creator is not available.
/// \param [in] soup the configuration's soup; null gives null
std::unique_ptr<CKeyBaseSetting> CreateKeySetting(CBaseSoup* soup, const PPDParser::EntryRecord* record);

#endif  // BIDI_KEYSETTINGS_KEY_SETTING_FACTORY_H
