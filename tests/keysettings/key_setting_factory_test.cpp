// The factory: which class each record gets, and what it adds to the soup.
#include "keysettings/key_setting_factory.h"

#include <gtest/gtest.h>

#include <typeinfo>

#include "keysettings/key_copies_range.h"
#include "keysettings/key_mmedia_setting.h"
#include "keysettings/key_opt_setting.h"
#include "keysettings/key_scale_range.h"
#include "keysettings/key_soup_setting.h"
#include "store/str_soup.h"
#include "test_records.h"

namespace {

using bidi::test::Bytes;

// The class CreateKeySetting picks for \p bytes, or "null".
std::string ClassOf(CBaseSoup& soup, const Bytes& bytes) {
  // A record that cannot be read reports "bad record", so a malformed test record never passes for
  // a factory that declined with "null".
  const std::optional<PPDParser::EntryRecord> record = PPDParser::EntryRecord::At(bytes, 0);
  if (!record.has_value()) return "bad record";
  const std::unique_ptr<CKeyBaseSetting> setting = CreateKeySetting(&soup, &*record);
  if (setting == nullptr) return "null";
  // typeid matches the exact dynamic type, so the order of these checks does not matter and a
  // subclass is never reported under the name of its base.
  if (typeid(*setting) == typeid(CKeyOptSetting)) return "option";
  if (typeid(*setting) == typeid(CKeyRangeSetting)) return "range";
  if (typeid(*setting) == typeid(CKeyScaleRange)) return "scale";
  if (typeid(*setting) == typeid(CKeyCopiesRange)) return "copies";
  if (typeid(*setting) == typeid(CKeySoupSetting)) return "soup";
  if (typeid(*setting) == typeid(CKeyMMediaSetting)) return "mixed media";
  return "other";
}

TEST(CreateKeySetting, PropertyRowsComeBeforeTheType) {
  CStrSoupTmplt<LessSensitive> soup;
  // Records hold 16-bit slots, so the soup's index is narrowed here. The tables below name keys by
  // text and get whatever slot the soup hands out.
  const auto key = [&](const char16_t* text) { return static_cast<int16_t>(soup.Intern(text)); };
  using bidi::test::RangeRecord;
  // Option records give "option" for *InputSlot but "null" for *VXScale and *CustomPrintSize,
  // which shows that the key is looked at before the record type. Range records are tried with
  // both 1 and 2, and *VXMargin becomes a plain range either way, while *VXScale and *VX_NUMCOPIES
  // get their own classes.
  const struct {
    Bytes record;
    const char* expected;
  } cases[] = {
      {bidi::test::OptionKeyRecord(key(u"*InputSlot"), -1, {}, {}), "option"},
      {RangeRecord(1, key(u"*VXMargin"), -1, 0, 1, 0), "range"},
      {RangeRecord(2, key(u"*VXMargin"), -1, 0, 1, 0), "range"},
      {RangeRecord(1, key(u"*VXScale"), -1, 0, 1, 0), "scale"},
      {RangeRecord(2, key(u"*VX_NUMCOPIES"), -1, 0, 1, 0), "copies"},
      {bidi::test::OptionKeyRecord(key(u"*VXScale"), -1, {}, {}), "null"},
      {bidi::test::OptionKeyRecord(key(u"*CustomPrintSize"), -1, {}, {}), "null"},
      {bidi::test::StringSoupRecord(key(u"*StringSoupKey"), 8), "soup"},
      {bidi::test::MixedMediaRecord(key(u"*VXMixed"), 1, 2), "mixed media"},
  };
  // The array above is complete before the first factory call, so the test's own keys are in the
  // shared soup before the factory adds any of its names.
  for (const auto& c : cases) EXPECT_EQ(ClassOf(soup, c.record), c.expected);
}

TEST(CreateKeySetting, ConstraintsUnknownTypesAndMissingInputsGiveNothing) {
  CStrSoupTmplt<LessSensitive> soup;
  for (const uint16_t type : {6, 7, 0xFFFF}) {
    Bytes record = bidi::test::MixedMediaRecord(0, 1, 1);
    // The type is the record's first 16-bit field, low byte first: 6 becomes 06 00 and 0xFFFF
    // becomes FF FF. The remainder stays a valid mixed media record, so the type alone causes the
    // null.
    record[0] = static_cast<uint8_t>(type);
    record[1] = static_cast<uint8_t>(type >> 8);
    EXPECT_EQ(ClassOf(soup, record), "null") << type;
  }
  const Bytes bytes = bidi::test::MixedMediaRecord(0, 1, 1);
  const PPDParser::EntryRecord record = bidi::test::View(bytes);
  // The record is one the factory accepts with a soup, as the next test shows, so each null result
  // comes from the one missing argument.
  EXPECT_EQ(CreateKeySetting(nullptr, &record), nullptr);
  EXPECT_EQ(CreateKeySetting(&soup, nullptr), nullptr);
}

TEST(CreateKeySetting, ResolvesTheSpecialKeysInTableOrder) {
  CStrSoupTmplt<LessSensitive> soup;
  const Bytes bytes = bidi::test::MixedMediaRecord(static_cast<int16_t>(soup.Intern(u"*A")), 1, 1);
  const PPDParser::EntryRecord record = bidi::test::View(bytes);
  // The returned setting is dropped at once, since only the side effect on the soup matters here.
  // One call interns ten special names after the caller's *A, even though the record uses none of
  // them.
  ASSERT_NE(CreateKeySetting(&soup, &record), nullptr);
  const char16_t* expected[] = {u"*A", u"*CustomPrintSize", u"*~VXSimulation", u"*~VXRGBOverride",
                                u"*~VXColorRendDict", u"*~VXOutProfile", u"*VXScale", u"*VX_NUMCOPIES",
                                u"*VX_WatermarkStr", u"*VXUserAuthPwd", u"*VXUserAuthName"};
  // The count is asserted first, so the loop cannot ask for a slot that is not there. Slots follow
  // the order of interning, so reordering the factory's names changes the slot numbers and fails
  // the loop.
  ASSERT_EQ(soup.GetCount(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) {
    EXPECT_EQ(std::u16string(soup.GetString(static_cast<int32_t>(i))), expected[i]);
  }
}

}  // namespace
