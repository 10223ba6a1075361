#include "ppd/ppd_statement.h"

#include <array>

namespace PPDParser {

namespace {
struct KeywordPrefix {
  std::u16string_view text;
  std::int32_t nClass;
};
}  // namespace

static constexpr std::array<KeywordPrefix, 3> kKeywordPrefixes = {{
    {u"*?", kClassQuery},
    {u"*Default", kClassDefault},
    {u"*Param", kClassParam},
}};

std::int32_t SplitKeywordPrefix(std::u16string_view keyword, std::u16string& base) {
  for (const KeywordPrefix& prefix : kKeywordPrefixes) {
    if (keyword.starts_with(prefix.text)) {
      base.assign(1, u'*');
      base.append(keyword.substr(prefix.text.size()));
      return prefix.nClass;
    }
  }
  base.assign(keyword);
  return kClassMain;
}

}  // namespace PPDParser
