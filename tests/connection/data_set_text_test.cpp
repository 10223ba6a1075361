// A data set's settings text written once and merged by key: the bytes
// equal those of converting the merged settings each time.
#include "connection/data_set_text.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "keysettings/key_opt_setting.h"
#include "keysettings/key_soup_setting.h"
#include "store/kv_cache.h"
#include "store/str_soup.h"

namespace {

// One data set: key text to value text; no value makes a setting whose
// text is empty (a soup setting).
using Layer = std::map<std::u16string, std::optional<std::u16string>>;

struct MergeCase {
  const char* name;
  std::vector<Layer> layers;
  std::u16string expected;  // the merged answer's units
};

class DataSetTextTest : public ::testing::TestWithParam<MergeCase> {
 protected:
  void Fill(const Layer& layer, KVCache& cache) {
    for (const auto& [key, value] : layer) {
      const SoupSlotID key_slot = soup_.InternString(key);
      if (value) {
        CKeyOptSetting setting(key_slot, soup_.InternString(*value));
        cache.Set(&setting, false);
      } else {
        CKeySoupSetting setting(key_slot, 1);
        cache.Set(&setting, false);
      }
    }
  }
  static std::u16string Units(const DataSetText& text) {
    return std::u16string(text.Units().begin(), text.Units().end());
  }

  CStrSoupTmplt<LessSensitive> soup_;
};

TEST_P(DataSetTextTest, MergedTextsEqualTheMergedSettingsConverted) {
  const MergeCase& c = GetParam();
  std::vector<DataSetText> texts;
  KVCache merged;
  for (const Layer& layer : c.layers) {
    KVCache settings;
    Fill(layer, settings);
    texts.push_back(DataSetText::FromSettings(settings, &soup_));
    merged.Merge(settings, false);
  }
  std::vector<const DataSetText*> layers;
  for (const DataSetText& text : texts) layers.push_back(&text);
  const DataSetText result = DataSetText::Merge(layers);
  EXPECT_EQ(Units(result), c.expected);
  // What converting the merged settings on every answer would give.
  EXPECT_EQ(Units(result), Units(DataSetText::FromSettings(merged, &soup_)));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DataSetTextTest,
    ::testing::Values(
        MergeCase{"OneLayer", {{{u"*A", u"x"}, {u"*B", u"y"}}}, std::u16string(u"*A\0x\0\0*B\0y\0\0", 12)},
        MergeCase{"LaterLayerWins",
                  {{{u"*A", u"x"}, {u"*B", u"y"}}, {{u"*B", u"z"}, {u"*C", u"w"}}},
                  std::u16string(u"*A\0x\0\0*B\0z\0\0*C\0w\0\0", 18)},
        MergeCase{"ThreeLayersInterleaved",
                  {{{u"*C", u"1"}}, {{u"*A", u"2"}, {u"*C", u"3"}}, {{u"*B", u"4"}}},
                  std::u16string(u"*C\0\x33\0\0*A\0\x32\0\0*B\0\x34\0\0", 18)},
        // A setting that writes no text still hides an earlier layer's for its key.
        MergeCase{"EmptyTextHidesTheKey", {{{u"*A", u"x"}, {u"*B", u"y"}}, {{u"*A", std::nullopt}}},
                  std::u16string(u"*B\0y\0\0", 6)},
        MergeCase{"EmptyLayers", {{}, {{u"*A", u"x"}}, {}}, std::u16string(u"*A\0x\0\0", 6)},
        MergeCase{"NoLayers", {}, u""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
