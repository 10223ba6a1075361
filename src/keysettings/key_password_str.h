// CKeyPasswordStr: the note setting of the user-authentication keys
// ("*VXUserAuthPwd", "*VXUserAuthName"). The value is never kept in the
// clear: it is held as the password cipher's hexadecimal cipher text and
// decrypted only while GetText writes it out.
#ifndef BIDI_KEYSETTINGS_KEY_PASSWORD_STR_H
#define BIDI_KEYSETTINGS_KEY_PASSWORD_STR_H

#include "keysettings/key_note_setting.h"

/// The note's text is the cipher text (or empty) and its maximum length the
/// room the cipher text of a value of the declared length needs: 4 x the
/// declared length. Binary values, clones and comparisons work on the cipher
/// text, which is the same for equal values. Each operation builds its own
/// cipher from the configured pass phrase; without a usable pass phrase
/// every encryption fails and the value reads as empty.
class CKeyPasswordStr : public CKeyNoteSetting {
 public:
  /// \param [in] plain_text encrypted when not empty (left empty when
  ///   encryption fails); the cipher text is not cut
  /// \param [in] state its maximum length is the declared one
  CKeyPasswordStr(SoupSlotID key_slot, std::u16string_view plain_text, const NoteState& state,
                  SoupSlotID text_slot = -1);
  ~CKeyPasswordStr() override;

  /// Creator for the two user-authentication keys: a note made from
  /// \p record, whose default text is the plain text; null when \p record is
  /// not a job note.
  static std::unique_ptr<CKeyBaseSetting> Create(CBaseSoup* soup, const PPDParser::EntryRecord* record);

  /// A copy holding the same cipher text.
  std::unique_ptr<CKeySetting> Clone() const override;
  /// Key text, NUL, the decrypted value (empty when decryption fails), NUL,
  /// NUL. The plain text is wiped before its memory is freed.
  /// \return as the note's
  uint32_t GetText(CBaseSoup* soup, char16_t* buffer, uint32_t capacity) const override;
  /// Stores the cipher text of \p value_text cut to maximum length + 1
  /// characters, which keeps a value of the declared length whole and cuts
  /// longer ones. A null or empty value, or a failed encryption, stores the
  /// empty text.
  /// \return 1, or 0 (nothing changed) without a soup
  int SetText(CBaseSoup* soup, KeyForest<SoupSlotID, CKeyData, COptData>* forest, const char16_t* key_text,
              const char16_t* value_text) override;
  /// No job code: 0.
  uint32_t GetHeaderCodeW(const CKeyContext* context, char16_t* buffer, uint32_t capacity) const override;
  uint32_t GetHeaderCodeA(const CKeyContext* context, char* buffer, uint32_t size) const override;
  uint32_t GetFeatureCodeW(const CKeyContext* context, char16_t* buffer, uint32_t capacity) const override;
  uint32_t GetFeatureCodeA(const CKeyContext* context, char* buffer, uint32_t size) const override;

 protected:
  CKeyPasswordStr(const CKeyPasswordStr&) = default;
};

#endif  // BIDI_KEYSETTINGS_KEY_PASSWORD_STR_H
