// UTF-8 / UTF-16 conversion through glibc iconv. A converter is opened per
// call: the library is a test double, and iconv_t may not be shared between
// the threads that call it.
#include "sim_text.h"

#include <iconv.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <vector>

namespace vxsim {

static const char* Utf16Name() {
  return std::endian::native == std::endian::little ? "UTF-16LE" : "UTF-16BE";
}

// Runs one whole conversion; false on any conversion error.
static bool Convert(const char* to, const char* from, const char* in, std::size_t in_bytes,
                    std::vector<char>& out) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  out.assign(in_bytes * 2 + 8, '\0');  // UTF-8 <-> UTF-16 never more than doubles
  char* src = const_cast<char*>(in);
  std::size_t src_left = in_bytes;
  char* dst = out.data();
  std::size_t dst_left = out.size();
  const bool ok =
      iconv(cd, &src, &src_left, &dst, &dst_left) != static_cast<std::size_t>(-1) && src_left == 0;
  iconv_close(cd);
  out.resize(out.size() - dst_left);
  return ok;
}

bool Utf8ToUtf16(std::string_view in, std::u16string& out) {
  if (in.find('\0') != std::string_view::npos) return false;
  std::vector<char> bytes;
  if (!Convert(Utf16Name(), "UTF-8", in.data(), in.size(), bytes)) return false;
  out.assign(bytes.size() / 2, u'\0');
  std::copy(bytes.begin(), bytes.end(), reinterpret_cast<char*>(out.data()));
  return true;
}

bool Utf16ToUtf8(const char16_t* in, std::string& out) {
  if (in == nullptr) return false;
  std::size_t units = 0;
  while (in[units] != u'\0') {
    if (++units > kMaxServerTextUnits) return false;
  }
  std::vector<char> bytes;
  if (!Convert("UTF-8", Utf16Name(), reinterpret_cast<const char*>(in), units * 2, bytes)) {
    return false;
  }
  out.assign(bytes.begin(), bytes.end());
  return true;
}

static char16_t AsciiLower(char16_t c) { return c >= u'A' && c <= u'Z' ? c - u'A' + u'a' : c; }

bool EqualsIgnoringAsciiCase(std::u16string_view a, std::u16string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](char16_t x, char16_t y) { return AsciiLower(x) == AsciiLower(y); });
}

}  // namespace vxsim
