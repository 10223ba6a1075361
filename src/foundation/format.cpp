// FormatNew and FormatInto over the shared formatter.
#include "foundation/format.h"

#include <climits>
#include <new>

using foundation::detail::VFormat;

// Sizes, allocates and formats; null on any failure.
template <typename C>
static std::unique_ptr<C[]> VFormatNew(const C* format, std::va_list args) {
  if (format == nullptr) return nullptr;
  // With no buffer the formatter only counts, leaving out the terminator: "abc" gives 3, so four
  // units are allocated.
  const int needed = VFormat<C>(nullptr, 0, format, args);
  if (needed < 0) return nullptr;
  const std::size_t allocated = static_cast<std::size_t>(needed) + 1;
  std::unique_ptr<C[]> text(new (std::nothrow) C[allocated]);
  if (!text) return nullptr;
  const int written = VFormat<C>(text.get(), allocated, format, args);
  // The second pass can outgrow the first if a string argument changed in between; cut text is
  // dropped rather than returned.
  if (written < 0 || static_cast<std::size_t>(written) >= allocated) return nullptr;
  return text;
}

// Length of the expansion into buffer (terminator not counted), or -1 when
// it fails or does not fit; with a null buffer, the units needed.
template <typename C>
static int VFormatLength(C* buffer, int capacity, const C* format, std::va_list args) {
  if (format == nullptr) return -1;
  if (buffer == nullptr) {
    const int needed = VFormat<C>(nullptr, 0, format, args);
    // Cannot overflow, since the formatter reports at most INT_MAX - 1.
    return needed < 0 ? -1 : needed + 1;
  }
  // Must precede the cast below, which would turn a negative capacity into a huge size.
  if (capacity <= 0) return -1;
  const int length = VFormat<C>(buffer, static_cast<std::size_t>(capacity), format, args);
  // A length equal to the capacity leaves no room for the terminator: capacity 4 takes "abc",
  // while "abcd" gives -1.
  return length < 0 || length >= capacity ? -1 : length;
}

std::unique_ptr<char[]> FormatNew(const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  std::unique_ptr<char[]> text = VFormatNew(format, args);
  va_end(args);
  if (text && text[0] == '\0') return nullptr;  // the narrow form never returns an empty text
  return text;
}

std::unique_ptr<char16_t[]> FormatNew(const char16_t* format, ...) {
  std::va_list args;
  va_start(args, format);
  std::unique_ptr<char16_t[]> text = VFormatNew(format, args);
  va_end(args);
  return text;
}

int FormatIntoV(char* buffer, int capacity, const char* format, std::va_list args) {
  const int length = VFormatLength(buffer, capacity, format, args);
  if (length < 0) return 0;
  // The sizing call has already counted the terminator, so "abc" gives 4 both ways. An empty text
  // written to a buffer gives 1, which keeps 0 for failure.
  return buffer == nullptr ? length : length + 1;
}

int FormatIntoV(char16_t* buffer, int capacity, const char16_t* format, std::va_list args) {
  const int length = VFormatLength(buffer, capacity, format, args);
  // No terminator is added here: "abc" gives 3 with a buffer and 4 without.
  return length < 0 ? 0 : length;
}

int FormatInto(char* buffer, int capacity, const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  const int result = FormatIntoV(buffer, capacity, format, args);
  va_end(args);
  return result;
}

int FormatInto(char16_t* buffer, int capacity, const char16_t* format, ...) {
  std::va_list args;
  va_start(args, format);
  const int result = FormatIntoV(buffer, capacity, format, args);
  va_end(args);
  return result;
}
