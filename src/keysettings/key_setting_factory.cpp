// The two factory tables. The text-valued families (note, custom print size,
// colour-management text, password, watermark) plug their creators into the
// rows marked for them.
#include "keysettings/key_setting_factory.h"

#include "keysettings/key_copies_range.h"
#include "keysettings/key_mmedia_setting.h"
#include "keysettings/key_opt_setting.h"
#include "keysettings/key_range_setting.h"
#include "keysettings/key_scale_range.h"
#include "keysettings/key_soup_setting.h"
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
    {VX_PROP_UICUSTOMPRINTSIZE, nullptr},  // custom print size, from job notes
    {VX_PROP_BIDI_VXSimulation, nullptr},         // colour-management text, from job notes
    {VX_PROP_BIDI_VXRGBOverride, nullptr},
    {VX_PROP_BIDI_VXColorRendDict, nullptr},
    {VX_PROP_BIDI_VXOutProfile, nullptr},
    {VX_LOCAL_PROP_SCALE, CKeyScaleRange::Create},
    {VX_NUMCOPIES, CKeyCopiesRange::Create},
    {VX_PROP_WATERMARKSTR, nullptr},       // watermark, from job notes
    {VX_PROP_VXUSERAUTHPWD, nullptr},        // password, from job notes
    {VX_PROP_VXUSERAUTHNAME, nullptr},
};

// Indexed by entry type; constraints (6) make no setting.
static constexpr KeySettingCreator kTypeFactory[] = {
    CKeyOptSetting::Create,
    CKeyRangeSetting::Create,
    CKeyRangeSetting::Create,
    nullptr,  // job note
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
