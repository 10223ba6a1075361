#include "platform/code_page.h"

#include <array>
#include <bit>
#include <charconv>
#include <cstdlib>
#include <vector>

#include "platform/unique_handle.h"
#include "platform/unix.h"

namespace platform {

static_assert(std::endian::native == std::endian::little,
              "UTF-16LE is exchanged with iconv as native char16_t");

namespace {

enum class Direction { kToWide, kToNarrow };

struct CachedConverter {
  std::uint32_t code_page;
  Direction direction;
  UniqueIconv cd;
};

}  // namespace

static const char* IconvName(std::uint32_t code_page) {
  switch (code_page) {
    case 932:
      return "CP932";
    case 936:
      return "CP936";
    case 950:
      return "CP950";
    case 1250:
      return "CP1250";
    case 1251:
      return "CP1251";
    case 1252:
      return "CP1252";
    case 1254:
      return "CP1254";
    case kUtf8CodePage:
      return "UTF-8";
    default:
      return nullptr;
  }
}

static std::uint32_t ReadAnsiSetting() {
  const char* value = std::getenv("BIDI_ANSI_CODEPAGE");
  if (value == nullptr) return 1252;
  std::string_view text(value);
  std::uint32_t code_page = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), code_page);
  if (ec != std::errc() || end != text.data() + text.size()) return 1252;
  return IconvName(code_page) != nullptr ? code_page : 1252;
}

std::uint32_t ThreadAnsiCodePage() {
  static const std::uint32_t code_page = ReadAnsiSetting();
  return code_page;
}

bool IsSupportedCodePage(std::uint32_t code_page) {
  return code_page == kThreadAnsiCodePage || IconvName(code_page) != nullptr;
}

// iconv_t keeps conversion state, so each thread gets its own converters.
static Result<iconv_t> Converter(std::uint32_t code_page, Direction direction) {
  if (code_page == kThreadAnsiCodePage) code_page = ThreadAnsiCodePage();
  const char* name = IconvName(code_page);
  if (name == nullptr) return Error::kUnsupported;
  thread_local std::vector<CachedConverter> cache;
  for (CachedConverter& entry : cache) {
    if (entry.code_page == code_page && entry.direction == direction) {
      iconv(static_cast<iconv_t>(entry.cd.get()), nullptr, nullptr, nullptr, nullptr);
      return static_cast<iconv_t>(entry.cd.get());
    }
  }
  iconv_t cd = direction == Direction::kToWide ? iconv_open("UTF-16LE", name)
                                               : iconv_open(name, "UTF-16LE");
  if (cd == reinterpret_cast<iconv_t>(static_cast<intptr_t>(-1))) return Error::kNoMemory;
  cache.push_back({code_page, direction, UniqueIconv(cd)});
  return cd;
}

// Runs iconv over all of \p in. At an invalid or truncated sequence it appends
// \p replacement, skips \p skip(position) bytes and goes on, so one bad unit
// never costs the rest of the text.
template <class Skip>
static Status ConvertAll(iconv_t cd, std::string_view in, std::size_t unit, Skip skip,
                         std::string_view replacement, std::string& out,
                         ConversionReport* report) {
  ConversionReport local;
  std::array<char, 1024> chunk;
  char* in_ptr = const_cast<char*>(in.data());  // iconv's signature only; never written
  std::size_t in_left = in.size();
  while (in_left > 0) {
    char* out_ptr = chunk.data();
    std::size_t out_left = chunk.size();
    std::size_t rc = iconv(cd, &in_ptr, &in_left, &out_ptr, &out_left);
    int err = errno;
    out.append(chunk.data(), chunk.size() - out_left);
    if (rc != static_cast<std::size_t>(-1) || err == E2BIG) continue;
    if (err != EILSEQ && err != EINVAL) return ErrorFromErrno(err);
    std::size_t offset = in.size() - in_left;
    if (local.replaced++ == 0) local.first_bad = offset / unit;
    out.append(replacement);
    std::size_t step = std::min(skip(offset), in_left);
    in_ptr += step;
    in_left -= step;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
  if (report != nullptr) *report = local;
  return Status();
}

Result<std::u16string> NarrowToWide(std::uint32_t code_page, std::string_view bytes,
                                    ConversionReport* report) {
  Result<iconv_t> cd = Converter(code_page, Direction::kToWide);
  if (!cd) return cd.error();
  static constexpr char kReplacement[] = {'\xFD', '\xFF'};  // U+FFFD, little-endian
  std::string utf16;
  utf16.reserve(bytes.size() * 2);
  Status status = ConvertAll(*cd, bytes, 1, [](std::size_t) { return std::size_t{1}; },
                             std::string_view(kReplacement, 2), utf16, report);
  if (!status) return status.error();
  std::u16string text(utf16.size() / 2, u'\0');
  for (std::size_t i = 0; i < text.size(); ++i) {
    text[i] = static_cast<char16_t>(static_cast<unsigned char>(utf16[2 * i]) |
                                    static_cast<unsigned char>(utf16[2 * i + 1]) << 8);
  }
  return text;
}

static bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
static bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

Result<std::string> WideToNarrow(std::uint32_t code_page, std::u16string_view text,
                                 ConversionReport* report) {
  Result<iconv_t> cd = Converter(code_page, Direction::kToNarrow);
  if (!cd) return cd.error();
  std::string utf16(text.size() * 2, '\0');
  for (std::size_t i = 0; i < text.size(); ++i) {
    utf16[2 * i] = static_cast<char>(text[i] & 0xFF);
    utf16[2 * i + 1] = static_cast<char>(text[i] >> 8);
  }
  // One replacement per character: a valid surrogate pair is skipped whole.
  auto skip = [text](std::size_t byte_offset) {
    std::size_t i = byte_offset / 2;
    bool pair = i + 1 < text.size() && IsHighSurrogate(text[i]) && IsLowSurrogate(text[i + 1]);
    return std::size_t{pair ? 4u : 2u};
  };
  bool utf8 = code_page == kUtf8CodePage ||
              (code_page == kThreadAnsiCodePage && ThreadAnsiCodePage() == kUtf8CodePage);
  std::string out;
  out.reserve(text.size());
  Status status = ConvertAll(*cd, utf16, 2, skip, utf8 ? "\xEF\xBF\xBD" : "?", out, report);
  if (!status) return status.error();
  return out;
}

}  // namespace platform
