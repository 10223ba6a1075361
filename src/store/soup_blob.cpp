// Writing and checked reading of soup blobs.
#include "store/soup_blob.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string_view>

#include "platform/ascii_text.h"
#include "platform/code_page.h"
#include "store/little_endian.h"

namespace detail {

static constexpr uint32_t kTableLengthField = 4;
static constexpr uint32_t kTotalLengthField = 8;
static constexpr uint32_t kCountField = 12;

static uint32_t Saturate(uint64_t value) {
  return static_cast<uint32_t>(std::min<uint64_t>(value, std::numeric_limits<uint32_t>::max()));
}

// Header plus offset table, in 64 bits so a large count cannot wrap.
static uint64_t BaseSize(size_t count) { return kSoupHeaderLength + 4 * uint64_t{count}; }

static bool IsAscii(std::u16string_view text) {
  char16_t bits = 0;
  for (const char16_t unit : text) bits |= unit;
  return bits < 0x80;
}

// The UTF-8 form of a stored text that is not all ASCII (ASCII texts are
// their own UTF-8 and are written unit for byte). Unpaired surrogates become
// U+FFFD, so this fails only when no converter can be had; such a text is
// left out of the blob (table entry 0) rather than stored damaged.
static bool ToUtf8(std::u16string_view text, std::string* utf8) {
  auto narrow = platform::WideToNarrow(platform::kUtf8CodePage, text);
  if (!narrow) return false;
  *utf8 = std::move(narrow).value();
  return true;
}

// Appends the UTF-16 form of \p utf8 (which holds no NUL) to \p text.
// Strict: a blob written by WriteSoupBlob is always valid UTF-8, so anything
// else did not come from us.
static bool AppendFromUtf8(std::string_view utf8, std::u16string* text) {
  // Most texts are ASCII, which widens in place without a converter.
  const size_t start = text->size();
  text->resize(start + utf8.size());
  if (platform::WidenAscii(utf8, text->data() + start)) return true;
  text->resize(start);
  platform::ConversionReport report;
  auto wide = platform::NarrowToWide(platform::kUtf8CodePage, utf8, &report);
  if (!wide || report.replaced != 0) return false;
  text->append(*wide);
  return true;
}

uint32_t SoupBlobSize(SoupTexts texts) {
  uint64_t size = BaseSize(texts.size());
  std::string utf8;
  for (const auto& text : texts) {
    if (IsAscii(text)) {
      size += text.size() + 1;
    } else if (ToUtf8(text, &utf8)) {
      size += utf8.size() + 1;
    }
  }
  return Saturate(size);
}

uint32_t WriteSoupBlob(SoupTexts texts, uint8_t* buffer, uint32_t size) {
  const uint64_t base = BaseSize(texts.size());
  if (size < base) return Saturate(base);
  std::memset(buffer, 0, base);
  uint64_t next = base;
  std::string utf8;
  for (size_t slot = 0; slot < texts.size(); ++slot) {
    const std::u16string_view text = texts[slot];
    const bool ascii = IsAscii(text);
    if (!ascii && !ToUtf8(text, &utf8)) continue;
    const size_t length = ascii ? text.size() : utf8.size();
    if (size - next < length + 1) continue;
    StoreLE32(buffer + kSoupHeaderLength + 4 * slot, static_cast<uint32_t>(next));
    uint8_t* out = buffer + next;
    if (ascii) {
      for (size_t i = 0; i < length; ++i) out[i] = static_cast<uint8_t>(text[i]);
    } else {
      std::memcpy(out, utf8.data(), length);
    }
    out[length] = 0;
    next += length + 1;
  }
  StoreLE32(buffer, kSoupHeaderLength);
  StoreLE32(buffer + kTableLengthField, static_cast<uint32_t>(base - kSoupHeaderLength));
  StoreLE32(buffer + kTotalLengthField, static_cast<uint32_t>(next));
  StoreLE32(buffer + kCountField, static_cast<uint32_t>(texts.size()));
  return static_cast<uint32_t>(next);
}

bool ReadSoupBlob(const uint8_t* buffer, uint32_t size, PackedTexts* texts) {
  if (buffer == nullptr || size < kSoupHeaderLength) return false;
  const uint32_t header_length = LoadLE32(buffer);
  if (header_length > kSoupHeaderLength || LoadLE32(buffer + kTotalLengthField) > size) {
    return false;
  }
  // A shorter header leaves the fields past its end zero.
  uint8_t header[kSoupHeaderLength] = {};
  std::memcpy(header, buffer, header_length);
  const uint32_t count = LoadLE32(header + kCountField);
  if ((size - header_length) / 4 < count) return false;

  texts->chars.clear();
  texts->starts.clear();
  texts->starts.reserve(count);
  // The UTF-8 bytes bound the UTF-16 units; one NUL per slot besides.
  texts->chars.reserve(std::min<size_t>(size, LoadLE32(buffer + kTotalLengthField)) + count);
  const uint8_t* table = buffer + header_length;
  for (uint32_t slot = 0; slot < count; ++slot) {
    const uint32_t offset = LoadLE32(table + 4 * slot);
    texts->starts.push_back(texts->chars.size());
    if (offset != 0 && offset < size) {
      const void* nul = std::memchr(buffer + offset, 0, size - offset);
      if (nul == nullptr) return false;
      const auto* end = static_cast<const uint8_t*>(nul);
      const std::string_view utf8(reinterpret_cast<const char*>(buffer + offset),
                                  static_cast<size_t>(end - (buffer + offset)));
      if (!AppendFromUtf8(utf8, &texts->chars)) return false;
    }
    texts->chars.push_back(u'\0');
  }
  return true;
}

}  // namespace detail
