// Code-page conversion through iconv, with the thread ANSI code page.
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

// What is written for a unit iconv cannot convert.
struct Substitute {
  std::array<char, 3> bytes;
  std::size_t size;   ///< bytes used
  std::size_t skip;   ///< source bytes it stands for
  bool replaced;      ///< a replacement, not a mapping of the code page
};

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

static std::uint32_t Resolved(std::uint32_t code_page) {
  return code_page == kThreadAnsiCodePage ? ThreadAnsiCodePage() : code_page;
}

// The bytes a single-byte code page leaves undefined (iconv refuses them).
// The original host maps each to the C1 control of the same number and
// back, so text holding them survives a round trip.
static bool IsUndefinedByte(std::uint32_t code_page, char16_t unit) {
  std::string_view undefined;
  switch (code_page) {
    case 1250:
      undefined = "\x81\x83\x88\x90\x98";
      break;
    case 1251:
      undefined = "\x98";
      break;
    case 1252:
      undefined = "\x81\x8D\x8F\x90\x9D";
      break;
    case 1254:
      undefined = "\x81\x8D\x8E\x8F\x90\x9D\x9E";
      break;
    default:
      return false;
  }
  return unit <= 0xFF && undefined.find(static_cast<char>(unit)) != std::string_view::npos;
}

// iconv_t keeps conversion state, so each thread gets its own converters.
static Result<iconv_t> Converter(std::uint32_t code_page, Direction direction) {
  code_page = Resolved(code_page);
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
// what \p substitute(position) gives, skips the bytes it stands for and goes
// on, so one bad unit never costs the rest of the text.
template <class MakeSubstitute>
static Status ConvertAll(iconv_t cd, std::string_view in, std::size_t unit, MakeSubstitute substitute,
                         std::string& out, ConversionReport* report) {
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
    const Substitute made = substitute(offset);
    if (made.replaced && local.replaced++ == 0) local.first_bad = offset / unit;
    out.append(made.bytes.data(), made.size);
    std::size_t step = std::min(made.skip, in_left);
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
  auto substitute = [bytes, code_page = Resolved(code_page)](std::size_t offset) {
    const auto byte = static_cast<unsigned char>(bytes[offset]);
    if (IsUndefinedByte(code_page, byte)) return Substitute{{static_cast<char>(byte), '\0'}, 2, 1, false};
    return Substitute{{'\xFD', '\xFF'}, 2, 1, true};  // U+FFFD, little-endian
  };
  std::string utf16;
  utf16.reserve(bytes.size() * 2);
  Status status = ConvertAll(*cd, bytes, 1, substitute, utf16, report);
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
  auto substitute = [text, code_page = Resolved(code_page)](std::size_t byte_offset) {
    std::size_t i = byte_offset / 2;
    if (IsUndefinedByte(code_page, text[i])) return Substitute{{static_cast<char>(text[i])}, 1, 2, false};
    bool pair = i + 1 < text.size() && IsHighSurrogate(text[i]) && IsLowSurrogate(text[i + 1]);
    std::size_t skip = pair ? 4u : 2u;
    if (code_page == kUtf8CodePage) return Substitute{{'\xEF', '\xBF', '\xBD'}, 3, skip, true};
    return Substitute{{'?'}, 1, skip, true};
  };
  std::string out;
  out.reserve(text.size());
  Status status = ConvertAll(*cd, utf16, 2, substitute, out, report);
  if (!status) return status.error();
  return out;
}

}  // namespace platform
