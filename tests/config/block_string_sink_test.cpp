// Block string ids: texts get soup slots while 16 bits can name them; the
// first that cannot marks the sink, and nothing is interned after it, so a
// description too large for the format stops growing the soup at once.
#include "config/block_string_sink.h"

#include <gtest/gtest.h>

#include <string>

#include "config/cfg_settings.h"

namespace {

TEST(InternBlockString, StopsInterningAtTheFirstTextPastTheLimit) {
  CfgSettings::Soup soup;
  for (uint32_t i = 0; i + 1 < kMaxBlockSoupStrings; ++i) {
    const std::string text = std::to_string(i);
    ASSERT_GE(soup.Intern(std::u16string(text.begin(), text.end())), 0);
  }
  BlockStringSink sink;
  sink.soup = &soup;
  struct Case {
    const char16_t* text;
    int16_t id;
    bool overflow;
  };
  const Case cases[] = {
      {u"0", 0, false},                                                   // already there
      {u"last", static_cast<int16_t>(kMaxBlockSoupStrings - 1), false},  // the last id
      {u"", -1, false},                                                   // nothing to name
      {u"one too many", -1, true},
      {u"0", -1, true},  // even a known text: the load has failed
      {u"after", -1, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(InternBlockString(&sink, c.text), c.id) << std::u16string(c.text).size();
    EXPECT_EQ(sink.overflow, c.overflow);
  }
  EXPECT_EQ(soup.Find(u"after"), -1) << "nothing is interned after the overflow";
  EXPECT_EQ(InternBlockString(nullptr, u"x"), -1);
}

}  // namespace
