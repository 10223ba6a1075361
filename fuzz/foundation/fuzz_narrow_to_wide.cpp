// Narrow-to-wide conversion of arbitrary bytes in every supported code page.
// Input: byte 0 picks the code page (low bits) and the UTF-8 switch (bit 7);
// the rest is the text, converted once by exact length and once as a
// NUL-terminated string. The result must be terminated, never shorter than
// 1 unit, and convert back to narrow text without failing.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "foundation/str_util.h"

static constexpr std::uint32_t kCodePages[] = {CP_THREAD_ACP, 1250, 1251, 1252, 1254,
                                               932,           936,  950,  CP_UTF8};

static void Check(bool condition) {
  if (!condition) std::abort();
}

static void ConvertBothWays(std::uint32_t code_page, const char* text, int length, bool utf8) {
  StrUtil<char16_t, char> to_wide(code_page);
  const int units = to_wide.Convert(text, length, utf8);
  Check(units >= 1);
  Check(to_wide.Result()[units] == u'\0');
  StrUtil<char, char16_t> to_narrow(code_page);
  const int bytes = to_narrow.Convert(to_wide.Result(), units, utf8);
  Check(bytes >= 1);
  Check(to_narrow.Result()[bytes] == '\0');
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2 || size > 65536) return 0;
  const std::uint32_t code_page = kCodePages[(data[0] & 0x7F) % std::size(kCodePages)];
  const bool utf8 = (data[0] & 0x80) != 0;
  // An exact-size heap copy lets the sanitizer catch any read past the length.
  const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  ConvertBothWays(code_page, bytes.data(), static_cast<int>(bytes.size()), utf8);
  ConvertBothWays(code_page, bytes.c_str(), 0, utf8);
  return 0;
}
