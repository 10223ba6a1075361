// UTF-8 / UTF-16 conversions of the IPP device library.
#include "ipp_text.h"

#include <algorithm>
#include <cstdint>

namespace vxipp {

// Converts text between UTF-8 and UTF-16 one code point at a time and offers ASCII-only
// comparisons of names. Each decoder checks a code point completely before handing it to the
// encoder for the other form, so the encoders do no checks of their own. A conversion that fails
// midway leaves the part already converted in the output, which callers must ignore.
static char LowerAscii(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

static void AppendUnit(std::u16string& out, char32_t code) {
  if (code < 0x10000) {
    out.push_back(static_cast<char16_t>(code));
    return;
  }
  // U+1F600 becomes 0xF600 here; its upper ten bits, 0x3D, give 0xD83D and its lower ten, 0x200,
  // give 0xDE00.
  code -= 0x10000;
  out.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
  out.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
}

bool Utf8ToUtf16(std::string_view in, std::u16string& out) {
  out.clear();
  std::size_t i = 0;
  while (i < in.size()) {
    const auto lead = static_cast<unsigned char>(in[i]);
    if (lead == 0) return false;
    std::size_t extra = 0;
    char32_t code = lead;
    char32_t least = 0;
    // Bytes above 0xF4 fall into the next branch and fail there. Stray continuation bytes, and
    // 0xC0 and 0xC1, which could only begin overlong forms, fail in the last one.
    if (lead >= 0xF0 && lead <= 0xF4) {
      extra = 3, code = lead & 0x07, least = 0x10000;
    } else if (lead >= 0xE0) {
      if (lead > 0xEF) return false;
      extra = 2, code = lead & 0x0F, least = 0x800;
    } else if (lead >= 0xC2) {
      if (lead > 0xDF) return false;
      extra = 1, code = lead & 0x1F, least = 0x80;
    } else if (lead >= 0x80) {
      return false;
    }
    // Keeps the loop below from reading past the end when a sequence is cut short.
    if (in.size() - i - 1 < extra) return false;
    for (std::size_t k = 1; k <= extra; ++k) {
      const auto next = static_cast<unsigned char>(in[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      code = (code << 6) | (next & 0x3F);
    }
    // The bytes E0 80 AF decode to 0x2F, which is below the 0x800 that three bytes need, and so
    // are refused as overlong.
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    AppendUnit(out, code);
    i += extra + 1;
  }
  return true;
}

static void AppendUtf8(std::string& out, char32_t code) {
  if (code < 0x80) {
    out.push_back(static_cast<char>(code));
  } else if (code < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (code >> 6)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else if (code < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (code >> 12)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (code >> 18)));
    out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  }
}

bool Utf16ToUtf8(const char16_t* in, std::string& out) {
  if (in == nullptr) return false;
  out.clear();
  for (std::size_t i = 0; in[i] != u'\0'; ++i) {
    if (i >= kMaxServerTextUnits) return false;
    char32_t code = in[i];
    if (code >= 0xDC00 && code <= 0xDFFF) return false;
    if (code >= 0xD800 && code <= 0xDBFF) {
      // Reading one unit ahead stays inside the text, since in[i] is not the terminator. If the
      // terminator comes next, it fails the range test.
      const char32_t low = in[i + 1];
      if (low < 0xDC00 || low > 0xDFFF) return false;
      code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
      ++i;
    }
    AppendUtf8(out, code);
  }
  return true;
}

// "Two-Sided (Long)" becomes "twosidedlong". Text without ASCII letters or digits folds to an
// empty string, so two such names would compare equal.
std::string FoldName(std::string_view text) {
  std::string folded;
  for (char c : text) {
    c = LowerAscii(c);
    if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) folded.push_back(c);
  }
  return folded;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](char x, char y) { return LowerAscii(x) == LowerAscii(y); });
}

}  // namespace vxipp
