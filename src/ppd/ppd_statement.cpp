// One PPD statement as read from its source.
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

std::size_t KeywordPrefixLength(std::u16string_view keyword, std::int32_t& klass) {
  for (const KeywordPrefix& prefix : kKeywordPrefixes) {
    // Every keyword starts with "*": the unit after it rejects most at once.
    if (keyword.size() >= prefix.text.size() && keyword[1] == prefix.text[1] && keyword.starts_with(prefix.text)) {
      klass = prefix.nClass;
      return prefix.text.size();
    }
  }
  klass = kClassMain;
  return 0;
}

std::int32_t SplitKeywordPrefix(std::u16string_view keyword, std::u16string& base) {
  std::int32_t klass = kClassMain;
  std::size_t prefix = KeywordPrefixLength(keyword, klass);
  if (prefix == 0) {
    base.assign(keyword);
  } else {
    base.assign(1, u'*');
    base.append(keyword.substr(prefix));
  }
  return klass;
}

}  // namespace PPDParser
