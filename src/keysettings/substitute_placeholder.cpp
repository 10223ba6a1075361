// One scan over the template serves both widths; only the preparation of the
// escaped replacement differs.
#include "keysettings/substitute_placeholder.h"

#include <algorithm>
#include <optional>

#include "foundation/plain_string_char.h"
#include "foundation/str_util.h"
#include "keysettings/code_text.h"

// Fills a value into a template in one forward scan that works for bytes and wide characters. The
// value is prepared once, as given or with its bytes octal-escaped, and is then written at each
// placeholder together with the text before it. A piece writer checks room, keeps the buffer
// terminated and counts units, so the same scan measures when no buffer is given. The count can
// exceed the written length, because an escaped, non-empty value is charged one unit more per
// placeholder.
std::string EscapePostScript(std::string_view bytes) {
  std::string escaped;
  escaped.reserve(bytes.size());
  for (const char byte : bytes) {
    // Where char is signed, a byte above 0x7F would be negative and the shifts below would give
    // wrong digits.
    const auto unit = static_cast<unsigned char>(byte);
    if (IsPlainStringChar(unit)) {
      escaped.push_back(byte);
    } else {
      // Three digits are written even for small values, so a digit that follows in the text cannot
      // join the escape: 0xE9 gives "\351", "(" gives "\050".
      const char octal[] = {'\\', static_cast<char>('0' + (unit >> 6)),
                            static_cast<char>('0' + ((unit >> 3) & 7)), static_cast<char>('0' + (unit & 7))};
      escaped.append(octal, sizeof octal);
    }
  }
  return escaped;
}

static std::optional<std::string> Replacement(std::string_view value, PlaceholderEscape escape) {
  if (escape == PlaceholderEscape::kAsIs) return std::string(value);
  return EscapePostScript(value);
}

static std::optional<std::u16string> Replacement(std::u16string_view value, PlaceholderEscape escape) {
  if (escape == PlaceholderEscape::kAsIs) return std::u16string(value);
  // Only the escaping path converts, so a wide value taken as is cannot fail here.
  const std::optional<std::string> narrow = NarrowForCodePage(CP_THREAD_ACP, value);
  if (!narrow.has_value()) return std::nullopt;
  const std::string escaped = EscapePostScript(*narrow);
  // Escaped text is ASCII: each byte becomes one unit of the same value.
  return std::u16string(escaped.begin(), escaped.end());
}

namespace {

// Emits the pieces of the result into an optional buffer and counts them.
template <class C>
class PieceWriter {
 public:
  PieceWriter(C* buffer, std::uint32_t capacity) : buffer_(buffer), capacity_(capacity) {}

  /// Emits \p text and \p replacement (counted \p extra units longer);
  /// false when a buffer is given and the piece leaves no room for the NUL.
  bool Emit(std::basic_string_view<C> text, std::basic_string_view<C> replacement, std::uint64_t extra) {
    const std::uint64_t counted = text.size() + replacement.size() + extra;
    if (buffer_ != nullptr) {
      // After each accepted piece written_ stays below capacity_, so the subtraction cannot wrap;
      // a capacity of 0 refuses even an empty piece.
      if (counted + 1 > capacity_ - written_) return false;
      C* out = std::copy(text.begin(), text.end(), buffer_ + written_);
      out = std::copy(replacement.begin(), replacement.end(), out);
      written_ += text.size() + replacement.size();
      *out = 0;
    }
    total_ += counted;
    return true;
  }
  std::uint64_t Total() const { return total_; }

 private:
  C* buffer_;
  std::uint64_t capacity_;
  std::uint64_t written_ = 0;
  std::uint64_t total_ = 0;
};

}  // namespace

template <class C>
static std::uint32_t Substitute(const C* key, const C* value, const C* templ, C* buffer,
                                std::uint32_t capacity, PlaceholderEscape escape) {
  if (key == nullptr || templ == nullptr) return 0;
  const std::basic_string_view<C> key_text(key);
  const std::basic_string_view<C> value_text = value != nullptr ? value : std::basic_string_view<C>();
  const std::basic_string_view<C> text(templ);
  const auto replacement = Replacement(value_text, escape);
  if (!replacement.has_value()) return 0;
  // For key "K", value "a(b" and template "x<K>y" the pieces count 1 + 6 + 1 and 1, so 10 is
  // returned with the NUL, while 8 units are written.
  const std::uint64_t extra = escape == PlaceholderEscape::kPostScript && !value_text.empty() ? 1 : 0;

  PieceWriter<C> writer(buffer, capacity);
  // stop marks the end of the template text already emitted and next the place to search from;
  // text passed over stays between them until the next piece.
  std::size_t stop = 0;
  std::size_t next = 0;
  while (next < text.size()) {
    const std::size_t open = text.find(C{'<'}, next);
    if (open == std::basic_string_view<C>::npos) break;
    const std::basic_string_view<C> after = text.substr(open + 1);
    if (after.size() > key_text.size() && after.starts_with(key_text) && after[key_text.size()] == C{'>'}) {
      if (!writer.Emit(text.substr(stop, open - stop), *replacement, extra)) return 0;
      stop = next = open + key_text.size() + 2;
    } else {
      next = open + 2;
    }
  }
  // Runs even when no text is left, so an empty template still gets its NUL.
  if (!writer.Emit(text.substr(stop), {}, 0)) return 0;
  return SizeOrZero(writer.Total() + 1);
}

std::uint32_t SubstitutePlaceholder(const char16_t* key, const char16_t* value, const char16_t* templ,
                                    char16_t* buffer, std::uint32_t capacity, PlaceholderEscape escape) {
  return Substitute(key, value, templ, buffer, capacity, escape);
}

std::uint32_t SubstitutePlaceholder(const char* key, const char* value, const char* templ, char* buffer,
                                    std::uint32_t capacity, PlaceholderEscape escape) {
  return Substitute(key, value, templ, buffer, capacity, escape);
}
