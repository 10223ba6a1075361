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

// One parsed conversion specification.
struct ConversionSpec {
  std::string flags;
  int width = -1;      // -1: none
  int precision = -1;  // -1: none
  std::string length;  // hh h l ll j z t L or empty
  char conversion = 0;
  bool left = false;
};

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
      ConversionSpec spec;
      if (!Parse(p, spec) || !Emit(spec)) {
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

  bool Parse(const C*& p, ConversionSpec& spec) {
    while (IsIn(*p, "-+ #0")) spec.flags += static_cast<char>(*p++);
    if ((*p >= C('0') && *p <= C('9')) || *p == C('*')) {
      if (!ParseNumber(p, spec.width)) return false;
      if (spec.width < 0) {  // a negative "*" width means left-justified
        if (spec.width == INT_MIN) return false;
        spec.flags += '-';
        spec.width = -spec.width;
      }
    }
    if (*p == C('.')) {
      ++p;
      spec.precision = 0;
      if (!ParseNumber(p, spec.precision)) return false;
      if (spec.precision < 0) spec.precision = -1;  // as if omitted
    }
    while (IsIn(*p, "hljztL") && spec.length.size() < 2) spec.length += static_cast<char>(*p++);
    if (!IsIn(*p, "diuoxXeEfFgGaAcs%")) return false;
    spec.conversion = static_cast<char>(*p++);
    spec.left = spec.flags.find('-') != std::string::npos;
    return true;
  }

  bool Emit(const ConversionSpec& spec) {
    switch (spec.conversion) {
      case '%':
        sink_.Put(C('%'));
        return true;
      case 'c':
        return spec.length.empty() && EmitChar(spec);
      case 's':
        return spec.length.empty() && EmitString(spec);
      case 'd':
      case 'i':
        return EmitSigned(spec);
      case 'u':
      case 'o':
      case 'x':
      case 'X':
        return EmitUnsigned(spec);
      default:
        return EmitFloating(spec);
    }
  }

  // Text of the given units, cut to the precision, padded to the width.
  void EmitPadded(const ConversionSpec& spec, const C* text, std::size_t count) {
    const std::size_t width = spec.width > 0 ? static_cast<std::size_t>(spec.width) : 0;
    const std::size_t pad = width > count ? width - count : 0;
    if (!spec.left) sink_.Repeat(C(' '), pad);
    sink_.Append(text, count);
    if (spec.left) sink_.Repeat(C(' '), pad);
  }

  bool EmitChar(const ConversionSpec& spec) {
    const C unit = static_cast<C>(va_arg(*args_, int));
    EmitPadded(spec, &unit, 1);
    return true;
  }

  bool EmitString(const ConversionSpec& spec) {
    static constexpr C kNull[] = {C('('), C('n'), C('u'), C('l'), C('l'), C(')'), C{}};
    const C* text = va_arg(*args_, const C*);
    if (text == nullptr) text = kNull;
    std::size_t count = 0;
    const std::size_t limit = spec.precision >= 0 ? static_cast<std::size_t>(spec.precision) : SIZE_MAX;
    while (count < limit && text[count] != C{}) ++count;
    EmitPadded(spec, text, count);
    return true;
  }

  bool EmitSigned(const ConversionSpec& spec) {
    long long value;
    const std::string& n = spec.length;
    if (n == "hh") value = static_cast<signed char>(va_arg(*args_, int));
    else if (n == "h") value = static_cast<short>(va_arg(*args_, int));
    else if (n.empty()) value = va_arg(*args_, int);
    else if (n == "l") value = va_arg(*args_, long);
    else if (n == "ll") value = va_arg(*args_, long long);
    else if (n == "j") value = va_arg(*args_, std::intmax_t);
    else if (n == "z") value = va_arg(*args_, std::make_signed_t<std::size_t>);
    else if (n == "t") value = va_arg(*args_, std::ptrdiff_t);
    else return false;
    return EmitNumber(spec, "ll", value);
  }

  bool EmitUnsigned(const ConversionSpec& spec) {
    unsigned long long value;
    const std::string& n = spec.length;
    if (n == "hh") value = static_cast<unsigned char>(va_arg(*args_, unsigned));
    else if (n == "h") value = static_cast<unsigned short>(va_arg(*args_, unsigned));
    else if (n.empty()) value = va_arg(*args_, unsigned);
    else if (n == "l") value = va_arg(*args_, unsigned long);
    else if (n == "ll") value = va_arg(*args_, unsigned long long);
    else if (n == "j") value = va_arg(*args_, std::uintmax_t);
    else if (n == "z") value = va_arg(*args_, std::size_t);
    else if (n == "t") value = static_cast<std::make_unsigned_t<std::ptrdiff_t>>(va_arg(*args_, std::ptrdiff_t));
    else return false;
    return EmitNumber(spec, "ll", value);
  }

  bool EmitFloating(const ConversionSpec& spec) {
    if (spec.length == "L") return EmitNumber(spec, "L", va_arg(*args_, long double));
    if (!spec.length.empty() && spec.length != "l") return false;
    return EmitNumber(spec, "", va_arg(*args_, double));
  }

  // Lets snprintf expand one conversion, given the value in its widest type.
  template <typename T>
  bool EmitNumber(const ConversionSpec& spec, const char* length, T value) {
    std::string narrow = "%" + spec.flags;
    if (spec.width >= 0) narrow += std::to_string(spec.width);
    if (spec.precision >= 0) narrow += "." + std::to_string(spec.precision);
    narrow += length;
    narrow += spec.conversion;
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
