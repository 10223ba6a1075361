// Texts of the PPD block writers interned into the soup as 16-bit slots.
#include "config/block_string_sink.h"

#include "store/base_soup.h"

int16_t InternBlockString(void* sink, std::u16string_view text) {
  auto* target = static_cast<BlockStringSink*>(sink);
  // Past the first overflow the load fails anyway: the soup grows no more.
  if (target == nullptr || target->soup == nullptr || text.empty() || target->overflow) return -1;
  const int32_t slot = target->soup->Intern(text);
  if (slot < 0) return -1;
  if (static_cast<uint32_t>(slot) >= kMaxBlockSoupStrings) {
    target->overflow = true;
    return -1;
  }
  return static_cast<int16_t>(slot);
}
