// The character class used when a value is written inside a PostScript
// string literal: what may appear as itself, and what needs an octal escape.
#ifndef BIDI_FOUNDATION_PLAIN_STRING_CHAR_H
#define BIDI_FOUNDATION_PLAIN_STRING_CHAR_H

/// True for printable ASCII (0x20-0x7E) other than "(", ")" and "\", the
/// characters a PostScript string literal can hold unescaped; false for
/// control characters, those three, 0x7F and everything from 0x80 up.
constexpr bool IsPlainStringChar(char16_t c) {
  return c >= 0x20 && c <= 0x7E && c != u'(' && c != u')' && c != u'\\';
}

#endif  // BIDI_FOUNDATION_PLAIN_STRING_CHAR_H
