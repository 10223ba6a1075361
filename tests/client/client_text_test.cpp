// The texts of the client library: the settings text of BiDiGetData and
// data-set masks written by name.
#include <gtest/gtest.h>

#include "client/data_set_mask.h"
#include "client/settings_text.h"

namespace bidi_client {
namespace {

using namespace std::string_literals;

TEST(SettingsText, ReadsBlocksUpToTheFinalNul) {
  EXPECT_EQ(ParseSettings(u"\0"s), std::vector<Setting>{});
  EXPECT_EQ(ParseSettings(u"*PageSize\0A4\0\0\0"s), (std::vector<Setting>{{u"*PageSize", u"A4"}}));
  EXPECT_EQ(ParseSettings(u"k1\0v1\0\0k2\0\0\0\0"s),
            (std::vector<Setting>{{u"k1", u"v1"}, {u"k2", u""}}));
}

TEST(SettingsText, RefusesTextOfAnotherShape) {
  const std::u16string bad[] = {
      u""s,                      // not even the final NUL
      u"k\0v\0\0"s,              // final NUL missing
      u"k\0v\0\0\0\0"s,          // more after the final NUL
      u"k\0v\0x\0"s,             // block not closed by NUL
      u"k\0v"s,                  // value not terminated
      u"k"s,                     // key not terminated
      u"k\0v\0\0\0k2\0v2\0\0\0"s,  // blocks after the final NUL
  };
  for (const std::u16string& text : bad) EXPECT_FALSE(ParseSettings(text).has_value()) << text.size();
}

TEST(DataSetMask, NamesAndNumbersCombine) {
  struct Case {
    const char* text;
    std::optional<std::uint32_t> mask;
  } cases[] = {
      {"features", 2},      {"email", 4},         {"defaults", 8},        {"vp1", 16},
      {"vp2", 32},          {"connection", 1},    {"features,email", 6},  {"FEATURES,Email", 6},
      {"6", 6},             {"0x6", 6},           {"2,vp2", 34},          {"0", 0},
      {"4294967295", 0xFFFFFFFFu},                {"4294967296", std::nullopt},
      {"", std::nullopt},   {"features,", std::nullopt},                 {",email", std::nullopt},
      {"feature", std::nullopt},                  {"-1", std::nullopt},   {"0x", std::nullopt},
      {"6 ", std::nullopt}, {"features email", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseDataSetMask(c.text), c.mask) << c.text;
}

}  // namespace
}  // namespace bidi_client
