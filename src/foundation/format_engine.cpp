// The printf formatter shared by the narrow and wide FormatNew/FormatInto.
// It walks the template itself so that wide templates can take wide "%s"
// arguments; each numeric conversion is handed to snprintf as a one-
// conversion narrow template under the "C" locale, so numbers read the same
// whatever locale the process runs in.
#include "foundation/format.h"

#include <locale.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace foundation::detail {

// Switches this thread to the "C" locale for the lifetime of the object.
class CLocaleScope {
 public:
  CLocaleScope() {
    if (CLocale() != locale_t{}) previous_ = uselocale(CLocale());
  }
  ~CLocaleScope() {
    if (previous_ != locale_t{}) uselocale(previous_);
  }
  CLocaleScope(const CLocaleScope&) = delete;
  CLocaleScope& operator=(const CLocaleScope&) = delete;

 private:
  // Created once and kept for the life of the process.
  static locale_t CLocale() {
    static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", locale_t{});
    return c_locale;
  }
  locale_t previous_{};
};

// Receives the expansion; counts every unit, stores those that fit.
template <typename C>
class Sink {
 public:
  Sink(C* out, std::size_t capacity) : out_(capacity ? out : nullptr), capacity_(capacity) {}

  void Put(C c) { Repeat(c, 1); }
  void Repeat(C c, std::size_t count) {
    if (out_ != nullptr && length_ < capacity_ - 1) {
      std::fill_n(out_ + length_, std::min(count, capacity_ - 1 - length_), c);
    }
    length_ += count;
  }
  template <typename U>
  void Append(const U* text, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) Put(static_cast<C>(text[i]));
  }
  void Terminate() {
    if (out_ != nullptr) out_[std::min(length_, capacity_ - 1)] = C{};
  }
  std::size_t length() const { return length_; }

 private:
  C* out_;
  std::size_t capacity_;
  std::size_t length_ = 0;
};

// One parsed conversion directive.
struct Directive {
  std::string flags;
  int width = -1;      // -1: none
  int precision = -1;  // -1: none
  std::string length;  // hh h l ll j z t L or empty
  char conversion = 0;
  bool left = false;
};

// Length modifier of a long double argument.
static constexpr char kLongDouble[] = {'L', '\0'};

static bool IsIn(char32_t c, const char* set) {
  return c != 0 && c < 128 && std::strchr(set, static_cast<char>(c)) != nullptr;
}

template <typename C>
class Formatter {
 public:
  Formatter(C* out, std::size_t capacity, std::va_list* args) : sink_(out, capacity), args_(args) {}

  // False on a formatting error.
  bool Run(const C* format) {
    for (const C* p = format; *p != C{};) {
      if (*p != C('%')) {
        sink_.Put(*p++);
        continue;
      }
      ++p;
      Directive conv;
      if (!Parse(p, conv) || !Emit(conv)) {
        sink_.Terminate();  // leave the caller's buffer a valid string
        return false;
      }
    }
    sink_.Terminate();
    return true;
  }
  std::size_t length() const { return sink_.length(); }

 private:
  // Reads a decimal number or "*"; false on overflow.
  bool ParseNumber(const C*& p, int& value) {
    if (*p == C('*')) {
      ++p;
      value = va_arg(*args_, int);
      return true;
    }
    long long number = 0;
    while (*p >= C('0') && *p <= C('9')) {
      number = number * 10 + (*p++ - C('0'));
      if (number > INT_MAX) return false;
    }
    value = static_cast<int>(number);
    return true;
  }

  bool Parse(const C*& p, Directive& conv) {
    while (IsIn(*p, "-+ #0")) conv.flags += static_cast<char>(*p++);
    if ((*p >= C('0') && *p <= C('9')) || *p == C('*')) {
      if (!ParseNumber(p, conv.width)) return false;
      if (conv.width < 0) {  // a negative "*" width means left-justified
        if (conv.width == INT_MIN) return false;
        conv.flags += '-';
        conv.width = -conv.width;
      }
    }
    if (*p == C('.')) {
      ++p;
      conv.precision = 0;
      if (!ParseNumber(p, conv.precision)) return false;
      if (conv.precision < 0) conv.precision = -1;  // as if omitted
    }
    while (IsIn(*p, "Lhljzt") && conv.length.size() < 2) conv.length += static_cast<char>(*p++);
    if (!IsIn(*p, "diuoxXeEfFgGaAcs%")) return false;
    conv.conversion = static_cast<char>(*p++);
    conv.left = conv.flags.find('-') != std::string::npos;
    return true;
  }

  bool Emit(const Directive& conv) {
    switch (conv.conversion) {
      case '%':
        sink_.Put(C('%'));
        return true;
      case 'c':
        return conv.length.empty() && EmitChar(conv);
      case 's':
        return conv.length.empty() && EmitString(conv);
      case 'd':
      case 'i':
        return EmitSigned(conv);
      case 'u':
      case 'o':
      case 'x':
      case 'X':
        return EmitUnsigned(conv);
      default:
        return EmitFloating(conv);
    }
  }

  // Text of the given units, cut to the precision, padded to the width.
  void EmitPadded(const Directive& conv, const C* text, std::size_t count) {
    const std::size_t width = conv.width > 0 ? static_cast<std::size_t>(conv.width) : 0;
    const std::size_t pad = width > count ? width - count : 0;
    if (!conv.left) sink_.Repeat(C(' '), pad);
    sink_.Append(text, count);
    if (conv.left) sink_.Repeat(C(' '), pad);
  }

  bool EmitChar(const Directive& conv) {
    const C unit = static_cast<C>(va_arg(*args_, int));
    EmitPadded(conv, &unit, 1);
    return true;
  }

  bool EmitString(const Directive& conv) {
    static constexpr C kNull[] = {C('('), C('n'), C('u'), C('l'), C('l'), C(')'), C{}};
    const C* text = va_arg(*args_, const C*);
    if (text == nullptr) text = kNull;
    std::size_t count = 0;
    const std::size_t limit = conv.precision >= 0 ? static_cast<std::size_t>(conv.precision) : SIZE_MAX;
    while (count < limit && text[count] != C{}) ++count;
    EmitPadded(conv, text, count);
    return true;
  }

  bool EmitSigned(const Directive& conv) {
    long long value;
    const std::string& n = conv.length;
    if (n == "hh") value = static_cast<signed char>(va_arg(*args_, int));
    else if (n == "h") value = static_cast<short>(va_arg(*args_, int));
    else if (n.empty()) value = va_arg(*args_, int);
    else if (n == "l") value = va_arg(*args_, long);
    else if (n == "ll") value = va_arg(*args_, long long);
    else if (n == "j") value = va_arg(*args_, std::intmax_t);
    else if (n == "z") value = va_arg(*args_, std::make_signed_t<std::size_t>);
    else if (n == "t") value = va_arg(*args_, std::ptrdiff_t);
    else return false;
    return EmitNumber(conv, "ll", value);
  }

  bool EmitUnsigned(const Directive& conv) {
    unsigned long long value;
    const std::string& n = conv.length;
    if (n == "hh") value = static_cast<unsigned char>(va_arg(*args_, unsigned));
    else if (n == "h") value = static_cast<unsigned short>(va_arg(*args_, unsigned));
    else if (n.empty()) value = va_arg(*args_, unsigned);
    else if (n == "l") value = va_arg(*args_, unsigned long);
    else if (n == "ll") value = va_arg(*args_, unsigned long long);
    else if (n == "j") value = va_arg(*args_, std::uintmax_t);
    else if (n == "z") value = va_arg(*args_, std::size_t);
    else if (n == "t") value = static_cast<std::make_unsigned_t<std::ptrdiff_t>>(va_arg(*args_, std::ptrdiff_t));
    else return false;
    return EmitNumber(conv, "ll", value);
  }

  bool EmitFloating(const Directive& conv) {
    // The long double modifier is handed on to snprintf as it came.
    if (conv.length == kLongDouble) return EmitNumber(conv, kLongDouble, va_arg(*args_, long double));
    if (!conv.length.empty() && conv.length != "l") return false;
    return EmitNumber(conv, "", va_arg(*args_, double));
  }

  // Lets snprintf expand one conversion, given the value in its widest type.
  template <typename T>
  bool EmitNumber(const Directive& conv, const char* length, T value) {
    std::string narrow = "%" + conv.flags;
    if (conv.width >= 0) narrow += std::to_string(conv.width);
    // Appended piece by piece: g++ 12 at -O3 warns falsely (-Wrestrict) on
    // a literal plus a temporary string.
    if (conv.precision >= 0) {
      narrow += '.';
      narrow += std::to_string(conv.precision);
    }
    narrow += length;
    narrow += conv.conversion;
    std::array<char, 128> small;
    int count = std::snprintf(small.data(), small.size(), narrow.c_str(), value);
    if (count < 0) return false;
    if (static_cast<std::size_t>(count) < small.size()) {
      sink_.Append(small.data(), static_cast<std::size_t>(count));
      return true;
    }
    std::string large(static_cast<std::size_t>(count) + 1, '\0');
    count = std::snprintf(large.data(), large.size(), narrow.c_str(), value);
    if (count < 0) return false;
    sink_.Append(large.data(), static_cast<std::size_t>(count));
    return true;
  }

  Sink<C> sink_;
  std::va_list* args_;
};

template <typename C>
int VFormat(C* out, std::size_t capacity, const C* format, std::va_list args) {
  if (format == nullptr) return -1;
  CLocaleScope c_locale;
  std::va_list own;
  va_copy(own, args);
  Formatter<C> formatter(out, capacity, &own);
  const bool ok = formatter.Run(format);
  va_end(own);
  if (!ok || formatter.length() > static_cast<std::size_t>(INT_MAX - 1)) return -1;
  return static_cast<int>(formatter.length());
}

template int VFormat<char>(char*, std::size_t, const char*, std::va_list);
template int VFormat<char16_t>(char16_t*, std::size_t, const char16_t*, std::va_list);

}  // namespace foundation::detail
