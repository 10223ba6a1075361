// Feeds arbitrary bytes to the soup blob reader. An accepted blob must write
// back and read again to the same texts, slot for slot.
#include <cstdlib>
#include <string>
#include <vector>

#include "store/str_soup.h"

using Soup = CStrSoupTmplt<LessSensitive>;

static std::vector<std::u16string> Texts(Soup& soup) {
  std::vector<std::u16string> texts;
  for (uint32_t slot = 0; slot < soup.GetCount(); ++slot) {
    texts.emplace_back(soup.GetString(static_cast<int32_t>(slot)));
  }
  return texts;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Soup soup;
  soup.Intern(u"before");
  if (soup.Deserialize(data, static_cast<uint32_t>(size)) == 0) {
    if (soup.GetCount() != 1 || soup.Find(u"before") != 0) std::abort();
    return 0;
  }
  std::vector<uint8_t> blob(soup.Serialize(nullptr, 0));
  if (soup.Serialize(blob.data(), static_cast<uint32_t>(blob.size())) != blob.size()) std::abort();
  Soup again;
  if (again.Deserialize(blob.data(), static_cast<uint32_t>(blob.size())) != 1) std::abort();
  if (Texts(again) != Texts(soup)) std::abort();
  return 0;
}
