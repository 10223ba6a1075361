// A configuration in miniature for the text-valued settings' tests: a soup, a
// forest whose keys carry attribute lists, the context over both, and job
// note records with every field given.
#ifndef BIDI_TESTS_KEYSETTINGS_NOTE_TEST_CONTEXT_H
#define BIDI_TESTS_KEYSETTINGS_NOTE_TEST_CONTEXT_H

#include <cstdint>
#include <string>

#include "keysettings/key_context.h"
#include "keysettings/key_note_setting.h"
#include "store/str_soup.h"
#include "test_records.h"

namespace bidi::test {

/// A job note record (type 3) with its templates, default and number.
Bytes NoteRecord(int16_t name, int16_t feature_template, int16_t header_template, int16_t default_text,
                 int16_t number);

/// \p text for failure messages: each unit's low byte; "(null)" for null.
std::string Label(const char16_t* text);

class NoteTestContext {
 public:
  NoteTestContext();

  /// The slot of \p text, interned.
  int16_t Slot(const char16_t* text);
  /// Gives \p key the attribute list \p attributes (such as "Encrypt|Member").
  void SetAttributes(const char16_t* key, const char16_t* attributes);
  /// Gives \p key an option on "*DAVFlags" carrying \p attributes.
  void SetFlagAttributes(const char16_t* key, const char16_t* attributes);
  /// Declares UTF-8 notes: "*VXUTF8_Version" of "*KORSpecialOption" at \p version.
  void SetUtf8Version(const char16_t* version);

  /// A note for \p key with the given templates (null for none) and text.
  CKeyNoteSetting Note(const char16_t* key, const char16_t* feature_template, const char16_t* header_template,
                       const char16_t* text, int32_t max_length = 64);

  /// The wide and narrow code of one operation as strings ("" for 0), after
  /// checking that the size query and the write agree.
  std::u16string FeatureW(const CKeyBaseSetting& setting);
  std::string FeatureA(const CKeyBaseSetting& setting);
  std::u16string HeaderW(const CKeyBaseSetting& setting);
  std::string HeaderA(const CKeyBaseSetting& setting);

  CStrSoupTmplt<LessSensitive> soup;
  OptionForest forest;
  CKeyContext context;
};

}  // namespace bidi::test

#endif  // BIDI_TESTS_KEYSETTINGS_NOTE_TEST_CONTEXT_H
