// The two factory tables: the classes of a few specific keys, then one class
// per entry type.
#include "keysettings/key_setting_factory.h"

#include "keysettings/key_copies_range.h"
#include "keysettings/key_cust_print_sz.h"
#include "keysettings/key_mmedia_setting.h"
#include "keysettings/key_note_setting.h"
#include "keysettings/key_opt_setting.h"
#include "keysettings/key_password_str.h"
#include "keysettings/key_range_setting.h"
#include "keysettings/key_scale_range.h"
#include "keysettings/key_soup_setting.h"
#include "keysettings/key_tintguard_bidi.h"
#include "keysettings/key_watermark_str.h"
#include "store/base_soup.h"
#include "store/property_table.h"

namespace {

struct PropertyFactoryRow {
  int32_t property;
  KeySettingCreator create;  ///< null: the key's family is not available
};

}  // namespace

// Searched in this order; the order fixes which key texts a lookup adds.
static constexpr PropertyFactoryRow kPropertyFactory[] = {
    {VX_PROP_UICUSTOMPRINTSIZE, CKeyCustPrintSz::Create},
    {VX_PROP_BIDI_VXSimulation, CKeyTintguardBiDi::Create},
    {VX_PROP_BIDI_VXRGBOverride, CKeyTintguardBiDi::Create},
    {VX_PROP_BIDI_VXColorRendDict, CKeyTintguardBiDi::Create},
    {VX_PROP_BIDI_VXOutProfile, CKeyTintguardBiDi::Create},
    {VX_LOCAL_PROP_SCALE, CKeyScaleRange::Create},
    {VX_NUMCOPIES, CKeyCopiesRange::Create},
    {VX_PROP_WATERMARKSTR, CKeyWatermarkStr::Create},
    {VX_PROP_VXUSERAUTHPWD, CKeyPasswordStr::Create},
    {VX_PROP_VXUSERAUTHNAME, CKeyPasswordStr::Create},
};

// Indexed by entry type; constraints (6) make no setting.
static constexpr KeySettingCreator kTypeFactory[] = {
    CKeyOptSetting::Create,
    CKeyRangeSetting::Create,
    CKeyRangeSetting::Create,
    CKeyNoteSetting::Create,
    CKeySoupSetting::Create,
    CKeyMMediaSetting::Create,
    nullptr,  // constraints
};

std::unique_ptr<CKeyBaseSetting> CreateKeySetting(CBaseSoup* soup, const PPDParser::EntryRecord* record) {
  if (soup == nullptr || record == nullptr) return nullptr;
  const SoupSlotID key = record->NameId();
  for (const PropertyFactoryRow& row : kPropertyFactory) {
    const SoupSlotID slot = soup->GetPropertySlot(row.property, true);
    if (slot < 0 || slot != key) continue;
    return row.create != nullptr ? row.create(soup, record) : nullptr;
  }
  const uint16_t type = record->Type();
  if (type >= sizeof kTypeFactory / sizeof kTypeFactory[0] || kTypeFactory[type] == nullptr) return nullptr;
  return kTypeFactory[type](soup, record);
}
