// Converters between wide (UTF-16) and narrow (code-page) text, and plain
// copies of either width, each into a new buffer that the converter owns.
// Narrow text is converted through the platform's code pages: invalid bytes
// become U+FFFD and characters a code page cannot hold become "?", so one
// bad unit never loses the text. No shared state; safe on any thread.
#ifndef BIDI_FOUNDATION_STR_UTIL_H
#define BIDI_FOUNDATION_STR_UTIL_H

#include <cstdint>
#include <memory>

#include "platform/code_page.h"

/// The thread's ANSI code page (BIDI_ANSI_CODEPAGE, default 1252).
inline constexpr std::uint32_t CP_THREAD_ACP = platform::kThreadAnsiCodePage;
/// UTF-8.
inline constexpr std::uint32_t CP_UTF8 = platform::kUtf8CodePage;

/// Common base of the converters: the code page used for narrow text.
class StrConvert {
 public:
  explicit StrConvert(std::uint32_t code_page = CP_THREAD_ACP) : code_page_(code_page) {}
  virtual ~StrConvert() = default;
  StrConvert(const StrConvert&) = delete;
  StrConvert& operator=(const StrConvert&) = delete;

  std::uint32_t CodePage() const { return code_page_; }

 private:
  std::uint32_t code_page_;
};

/// Converts text of unit type S into a new buffer of unit type D. The four
/// instances are StrUtil<char16_t, char16_t> and StrUtil<char, char> (copies)
/// and StrUtil<char16_t, char> and StrUtil<char, char16_t> (code page).
template <typename D, typename S>
class StrUtil final : public StrConvert {
 public:
  using StrConvert::StrConvert;

  /// Converts \p source into a new result buffer (replacing any earlier one).
  /// \param [in] source     text to convert; null fails
  /// \param [in] length     units of \p source to read; 0 means the whole
  ///                        NUL-terminated string *including* its terminator.
  ///                        Never reads past \p length units. Negative fails.
  /// \param [in] allow_utf8 code-page instances only: narrow input starting
  ///                        with the bytes EF BB BF is read as UTF-8 (the mark
  ///                        stays, as U+FEFF); wide input holding U+FEFF
  ///                        anywhere is written as UTF-8 (the mark as EF BB BF)
  /// \return the count of units converted: for length 0 this counts the
  ///         source's terminator. The result holds that many units plus one
  ///         more terminator, so it is always a valid string. 0 (and the
  ///         previous result kept) when the source is null, the count would
  ///         be below 1 or above INT_MAX, or the conversion or allocation fails.
  int Convert(const S* source, int length = 0, bool allow_utf8 = false);

  /// The last converted text, or null before a successful Convert. Owned by
  /// this object.
  const D* Result() const { return result_.get(); }
  /// Hands the last converted text to the caller; the object is left empty.
  std::unique_ptr<D[]> TakeResult() { return std::move(result_); }

 private:
  std::unique_ptr<D[]> result_;
};

extern template class StrUtil<char16_t, char16_t>;
extern template class StrUtil<char16_t, char>;
extern template class StrUtil<char, char16_t>;
extern template class StrUtil<char, char>;

#endif  // BIDI_FOUNDATION_STR_UTIL_H
